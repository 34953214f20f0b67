#include "game/play/ShapeDrawer.h"

#include "game/model/Random.h"
#include "game/play/GameScene.h"
#include "game/play/Shape.h"

#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <algorithm>

namespace game {

ShapeDrawer* ShapeDrawer::create() {
    auto* drawer = new ShapeDrawer();
    if (!drawer->init()) {
        drawer->release();
        return nullptr;
    }
    drawer->autorelease();
    return drawer;
}

GameScene* ShapeDrawer::getGame() const {
    return dynamic_cast<GameScene*>(const_cast<ShapeDrawer*>(this)->getRoot());
}

// --- The list ----------------------------------------------------------------------------------------------

void ShapeDrawer::setShapes(const std::vector<Shape*>& shapes) {
    for (Shape* shape : shapes) {
        shape->setScale(Shape::kScaleInDrawer);
        shape->setInDrawer(true);
        getInnerContainer()->addChild(shape, Shape::kZNormal);
    }
    shapes_ = shapes;
    moveShapesToDest(false);
    updateContentSize();
}

void ShapeDrawer::addShape(Shape* shape) {
    shape->setScale(Shape::kScaleInDrawer);
    shape->setInDrawer(true);
    getInnerContainer()->addChild(shape, Shape::kZNormal);
    shapes_.push_back(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void ShapeDrawer::insertShape(Shape* shape) {
    eng::RefPtr<Shape> keep(shape);
    eng::Node* container = getInnerContainer();
    eng::Vec2 world = shape->getWorldPosition();
    if (shape->getParent() != container) {
        shape->removeFromParent();
        container->addChild(shape, Shape::kZNormal);
    }
    shape->setPosition(container->convertToNodeSpace(world));
    shape->setInDrawer(true);
    shape->setScale(Shape::kScaleInDrawer);
    std::erase(shapes_, shape);
    GameScene* game = getGame();
    Shape* hinted = game ? game->getHintShape() : nullptr;
    if (hinted && hinted != shape && hinted->isInDrawer())
        shapes_.push_back(shape);
    else
        insertByPosition(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void ShapeDrawer::insertByPosition(Shape* shape) {
    auto after = std::find_if(shapes_.begin(), shapes_.end(), [shape](const Shape* other) {
        return other->getPositionX() > shape->getPositionX();
    });
    shapes_.insert(after, shape);
}

void ShapeDrawer::removeShape(Shape* shape) {
    eng::RefPtr<Shape> keep(shape);
    shape->setInDrawer(false);
    shape->setPosition(getInnerContainer()->convertToWorldSpace(shape->getPosition()));
    shape->removeFromParent();
    std::erase(shapes_, shape);
}

void ShapeDrawer::resort(bool animated) {
    shuffle(shapes_, sharedRandom());
    moveShapesToDest(animated);
    updateContentSize();
}

// --- Layout ------------------------------------------------------------------------------------------------

void ShapeDrawer::moveShapesToDest(bool animated) {
    const float y = getTrayHeight() / 2 + kRaise;
    float x = kSpacing;
    for (Shape* shape : shapes_) {
        const float width = shape->getContentSize().width * Shape::kScaleInDrawer;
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

float ShapeDrawer::computeContentWidth() const {
    float width = kSpacing * float(shapes_.size() + 1);
    for (const Shape* shape : shapes_)
        width += shape->getContentSize().width * Shape::kScaleInDrawer;
    return width;
}

void ShapeDrawer::updateContentSize() {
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

Shape* ShapeDrawer::pickShape(eng::Vec2 worldPoint) const {
    // While a hint points at a piece in the tray, only that piece can be taken.
    GameScene* game = getGame();
    Shape* hinted = game ? game->getHintShape() : nullptr;
    if (hinted && hinted->isInDrawer())
        return hinted->containsPoint(worldPoint) ? hinted : nullptr;
    for (Shape* shape : shapes_)
        if (shape->containsPoint(worldPoint))
            return shape;
    return nullptr;
}

bool ShapeDrawer::onTouchBegan(eng::Touch* touch) {
    if (draggedShape_ || !isEnabled())
        return false;
    GameScene* game = getGame();
    if (game && game->isGameOver())
        return false;
    if (Shape* shape = pickShape(touch->getLocation())) {
        stopAutoScroll();
        draggedShape_ = shape;
        dragTouch_ = touch;
        shape->setSelected(true);
        return true;
    }
    return BasicShapeDrawer::onTouchBegan(touch);
}

void ShapeDrawer::onTouchMoved(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        draggedShape_->moveInDrawer(touch->getLocation() - touch->getPreviousLocation());
        return;
    }
    BasicShapeDrawer::onTouchMoved(touch);
}

void ShapeDrawer::onTouchEnded(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    BasicShapeDrawer::onTouchEnded(touch);
}

void ShapeDrawer::onTouchCancelled(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    BasicShapeDrawer::onTouchCancelled(touch);
}

void ShapeDrawer::releaseDraggedShape() {
    eng::RefPtr<Shape> shape = std::move(draggedShape_);
    dragTouch_ = nullptr;
    GameScene* game = getGame();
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
