#include "game/big/SmallShapeDrawer.h"

#include "game/big/BigGameScene.h"
#include "game/big/SmallShape.h"
#include "game/model/Random.h"

#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <algorithm>

namespace game {

SmallShapeDrawer* SmallShapeDrawer::create() {
    auto* drawer = new SmallShapeDrawer();
    if (!drawer->init()) {
        drawer->release();
        return nullptr;
    }
    drawer->autorelease();
    return drawer;
}

BigGameScene* SmallShapeDrawer::getGame() const {
    return dynamic_cast<BigGameScene*>(const_cast<SmallShapeDrawer*>(this)->getRoot());
}

// --- The list ----------------------------------------------------------------------------------------------

void SmallShapeDrawer::setShapes(const std::vector<SmallShape*>& shapes) {
    for (SmallShape* shape : shapes) {
        shape->setScale(SmallShape::kScaleInDrawer);
        shape->setInDrawer(true);
        getInnerContainer()->addChild(shape, SmallShape::kZNormal);
    }
    shapes_ = shapes;
    moveShapesToDest(false);
    updateContentSize();
}

void SmallShapeDrawer::addShape(SmallShape* shape) {
    shape->setScale(SmallShape::kScaleInDrawer);
    shape->setInDrawer(true);
    getInnerContainer()->addChild(shape, SmallShape::kZNormal);
    shapes_.push_back(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void SmallShapeDrawer::insertShape(SmallShape* shape) {
    eng::RefPtr<SmallShape> keep(shape);
    eng::Node* container = getInnerContainer();
    eng::Vec2 world = shape->getWorldPosition();
    if (shape->getParent() != container) {
        shape->removeFromParent();
        container->addChild(shape, SmallShape::kZNormal);
    }
    shape->setPosition(container->convertToNodeSpace(world));
    shape->setInDrawer(true);
    shape->setScale(SmallShape::kScaleInDrawer);
    std::erase(shapes_, shape);
    BigGameScene* game = getGame();
    SmallShape* hinted = game ? game->getHintShape() : nullptr;
    if (hinted && hinted != shape && hinted->isInDrawer())
        shapes_.push_back(shape);
    else
        insertByPosition(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void SmallShapeDrawer::insertByPosition(SmallShape* shape) {
    auto after = std::find_if(shapes_.begin(), shapes_.end(), [shape](const SmallShape* other) {
        return other->getPositionX() > shape->getPositionX();
    });
    shapes_.insert(after, shape);
}

void SmallShapeDrawer::removeShape(SmallShape* shape) {
    eng::RefPtr<SmallShape> keep(shape);
    shape->setInDrawer(false);
    shape->setPosition(getInnerContainer()->convertToWorldSpace(shape->getPosition()));
    shape->removeFromParent();
    std::erase(shapes_, shape);
}

void SmallShapeDrawer::resort(bool animated) {
    shuffle(shapes_, sharedRandom());
    moveShapesToDest(animated);
    updateContentSize();
}

// --- Layout ------------------------------------------------------------------------------------------------

void SmallShapeDrawer::moveShapesToDest(bool animated) {
    const float y = getTrayHeight() / 2 + kRaise;
    float x = kSpacing;
    for (SmallShape* shape : shapes_) {
        const float width = shape->getContentSize().width * SmallShape::kScaleInDrawer;
        const eng::Vec2 slot(x + width / 2, y);
        x += width + kSpacing;
        // The piece in the player's hand stays there.
        if (shape == draggedShape_.get())
            continue;
        shape->stopAllActions();
        if (shape->getPosition() == slot)
            continue;
        if (animated)
            shape->runAction(eng::MoveTo::create(kLayoutSeconds, slot));
        else
            shape->setPosition(slot);
    }
}

float SmallShapeDrawer::computeContentWidth() const {
    float width = kSpacing * float(shapes_.size() + 1);
    for (const SmallShape* shape : shapes_)
        width += shape->getContentSize().width * SmallShape::kScaleInDrawer;
    return width;
}

void SmallShapeDrawer::updateContentSize() {
    const float viewWidth = getContentSize().width;
    const float width = std::max(computeContentWidth(), viewWidth);
    setInnerContainerSize({width, getTrayHeight()});
    // No empty space at the right end after the strip got shorter.
    eng::Vec2 position = getInnerContainerPosition();
    if (position.x < -(width - viewWidth))
        setInnerContainerPosition({-(width - viewWidth), position.y});
    updateScrollBar(getInnerContainerPosition().x);
}

// --- Touches -----------------------------------------------------------------------------------------------

SmallShape* SmallShapeDrawer::pickShape(eng::Vec2 worldPoint) const {
    // While a hint points at a piece in the tray, only that piece can be taken.
    BigGameScene* game = getGame();
    SmallShape* hinted = game ? game->getHintShape() : nullptr;
    if (hinted && hinted->isInDrawer())
        return hinted->containsPoint(worldPoint) ? hinted : nullptr;
    for (SmallShape* shape : shapes_)
        if (shape->containsPoint(worldPoint))
            return shape;
    return nullptr;
}

bool SmallShapeDrawer::onTouchBegan(eng::Touch* touch) {
    if (draggedShape_ || !isEnabled())
        return false;
    BigGameScene* game = getGame();
    if (game && game->isGameOver())
        return false;
    if (SmallShape* shape = pickShape(touch->getLocation())) {
        stopAutoScroll();
        draggedShape_ = shape;
        dragTouch_ = touch;
        shape->setSelected(true);
        return true;
    }
    return BasicShapeDrawer::onTouchBegan(touch);
}

void SmallShapeDrawer::onTouchMoved(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        draggedShape_->moveInDrawer(touch->getLocation() - touch->getPreviousLocation());
        return;
    }
    BasicShapeDrawer::onTouchMoved(touch);
}

void SmallShapeDrawer::onTouchEnded(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    BasicShapeDrawer::onTouchEnded(touch);
}

void SmallShapeDrawer::onTouchCancelled(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    BasicShapeDrawer::onTouchCancelled(touch);
}

void SmallShapeDrawer::releaseDraggedShape() {
    eng::RefPtr<SmallShape> shape = std::move(draggedShape_);
    dragTouch_ = nullptr;
    BigGameScene* game = getGame();
    if (!game || shape->isLocatedInDrawer() || !shape->findNearestDest()) {
        std::erase(shapes_, shape.get());
        insertByPosition(shape.get());
        moveShapesToDest(true);
    } else {
        removeShape(shape.get());
        game->addShape(shape.get());
        // The others close the gap at once, also when the tray now fits the screen: a piece left
        // beyond the right edge of a tray that no longer scrolls could never be reached.
        moveShapesToDest(true);
        updateContentSize();
    }
    shape->setSelected(false);
}

} // namespace game
