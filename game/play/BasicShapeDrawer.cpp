/*
 * Lays out the waiting pieces and decides what a touch on the tray does. The order of `shapes_` is
 * the slot order from left to right: code that changes the list then has moveShapesToDest turn
 * that order into positions, and updateContentSize refit the scrolling width and the thumb when
 * the total width may have changed. A touch that hits a piece holds it in `draggedShape_` until
 * that touch ends or is cancelled, while the piece stays in `shapes_` and in the container.
 * releaseDraggedShape then hands it to the scene or puts it back by position. Other touches go on
 * to ScrollView.
 */
#include "game/play/BasicShapeDrawer.h"

#include "game/model/Random.h"
#include "game/play/BasicGame.h"
#include "game/play/BasicShape.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <utility>

namespace game {
namespace {

constexpr uint32_t kBackgroundColor = 0xFFE9EDF2;
constexpr uint32_t kTrackColor = 0xFFA8C1E1;

} // namespace

// A screen of 1534 points is 200 taller than the reference, so the tray is 434 + 200 / 2 = 534
// high. The difference is not clamped: at 1134 points the tray shrinks to 334.
float BasicShapeDrawer::getTrayHeight() {
    float screenHeight = eng::Director::getInstance()->getVisibleSize().height;
    return kBaseHeight + (screenHeight - eng::Director::kDefaultDesignHeight) / 2;
}

bool BasicShapeDrawer::init() {
    if (!ScrollView::init())
        return false;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    const float height = getTrayHeight();
    setDirection(Direction::kHorizontal);
    setBounceEnabled(true);
    setScrollBarEnabled(false);
    // Pieces lifted or dragged out of the strip stay children of it until they are let go, so the strip
    // must not clip them; it spans the screen's width, so nothing shows beyond its ends anyway.
    setClippingEnabled(false);
    setAnchorPoint({0.f, 0.f});
    setPosition(0.f, 0.f);
    setContentSize({width, height});
    setInnerContainerSize({width, height});

    // The three decorations are only made and kept here; they join the parent in onEnter, once the
    // strip has one.
    background_ = eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), width, height);
    track_ = eng::LayerColor::create(eng::Color4B::fromArgb(kTrackColor), width, kTrackHeight);
    track_->setPosition(0.f, height - kTrackHeight);
    thumb_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), kThumbWidth, kTrackHeight);
    thumb_->setPosition(0.f, height - kTrackHeight);
    // Hides the thumb for now, as the container is exactly as wide as the view. This call and the
    // listener below use `thumb_`, so both must come after it is made.
    updateScrollBar(getInnerContainerPosition().x);
    // Jumps and size changes move the container without moveInnerContainer.
    addEventListener([](ScrollView* view, EventType type) {
        if (type == EventType::kContainerMoved)
            static_cast<BasicShapeDrawer*>(view)->updateScrollBar(view->getInnerContainerPosition().x);
    });
    return true;
}

void BasicShapeDrawer::onEnter() {
    ScrollView::onEnter();
    eng::Node* parent = getParent();
    // The strip can enter more than once. The three layers are added together, so a background
    // that has a parent means all of them are in place.
    if (!parent || background_->getParent())
        return;
    parent->addChild(background_.get(), kZBackground);
    parent->addChild(track_.get(), kZTrack);
    parent->addChild(thumb_.get(), kZTrack);
}

void BasicShapeDrawer::moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) {
    ScrollView::moveInnerContainer(delta, reachedBoundary);
    // Reads the position back instead of adding `delta`, so the thumb follows wherever the base
    // class left the container.
    updateScrollBar(getInnerContainerPosition().x);
}

void BasicShapeDrawer::updateScrollBar(float offset) {
    const float viewWidth = getContentSize().width;
    const float containerWidth = getInnerContainerSize().width;
    // Equal widths must stop here too, or the division below would be by zero.
    if (containerWidth <= viewWidth) {
        thumb_->setVisible(false);
        return;
    }
    thumb_->setVisible(true);
    // Pulled past an end, the thumb waits at that end of the track.
    float x = (viewWidth - kThumbWidth) * -offset / (containerWidth - viewWidth);
    // With a view of 750 and a container of 1500, an offset of -375 gives 574 * 375 / 750 = 287,
    // the middle of the track. An offset of +50, pulled past the left end, gives about -38 and is
    // clamped to 0.
    thumb_->setPositionX(std::clamp(x, 0.f, viewWidth - kThumbWidth));
}

// --- The list ----------------------------------------------------------------------------------------------

BasicGame* BasicShapeDrawer::getPuzzle() const {
    // The cast gives null when the root is some other kind of node; callers then go on without a
    // game.
    return dynamic_cast<BasicGame*>(const_cast<BasicShapeDrawer*>(this)->getRoot());
}

BasicShape* BasicShapeDrawer::getHintShape() const {
    BasicGame* game = getPuzzle();
    return game ? game->getHintShape() : nullptr;
}

// Expects an empty tray: pieces listed earlier would drop out of `shapes_` but stay children of
// the container.
void BasicShapeDrawer::setShapes(std::vector<BasicShape*> shapes) {
    for (BasicShape* shape : shapes) {
        shape->setScale(BasicShape::kScaleInDrawer);
        shape->setInDrawer(true);
        getInnerContainer()->addChild(shape, BasicShape::kZNormal);
    }
    shapes_ = std::move(shapes);
    moveShapesToDest(false);
    updateContentSize();
}

void BasicShapeDrawer::addShape(BasicShape* shape) {
    shape->setScale(BasicShape::kScaleInDrawer);
    shape->setInDrawer(true);
    getInnerContainer()->addChild(shape, BasicShape::kZNormal);
    shapes_.push_back(shape);
    moveShapesToDest(true);
    updateContentSize();
}

void BasicShapeDrawer::insertShape(BasicShape* shape) {
    // Leaving the old parent may drop the last other reference to the piece.
    eng::RefPtr<BasicShape> keep(shape);
    eng::Node* container = getInnerContainer();
    // Must be read before the piece changes parents. Converted back below, it keeps the piece
    // where it was on screen and makes its x comparable with those of the tray's pieces.
    eng::Vec2 world = shape->getWorldPosition();
    if (shape->getParent() != container) {
        shape->removeFromParent();
        container->addChild(shape, BasicShape::kZNormal);
    }
    shape->setPosition(container->convertToNodeSpace(world));
    shape->setInDrawer(true);
    shape->setScale(BasicShape::kScaleInDrawer);
    // A piece that is already listed must not end up in the list twice.
    std::erase(shapes_, shape);
    BasicShape* hinted = getHintShape();
    if (hinted && hinted != shape && hinted->isInDrawer())
        shapes_.push_back(shape);
    else
        insertByPosition(shape);
    moveShapesToDest(true);
    updateContentSize();
}

// Compares centres: with pieces at 100, 250 and 400, one dropped at 300 goes before the third.
// With no piece to its right, or an empty list, it goes to the end. The piece must not be in the
// list already.
void BasicShapeDrawer::insertByPosition(BasicShape* shape) {
    auto after = std::find_if(shapes_.begin(), shapes_.end(), [shape](const BasicShape* other) {
        return other->getPositionX() > shape->getPositionX();
    });
    shapes_.insert(after, shape);
}

// Leaves the gap open: the caller lays out the rest and refits the width. `keep` protects the
// piece only until this returns.
void BasicShapeDrawer::removeShape(BasicShape* shape) {
    eng::RefPtr<BasicShape> keep(shape);
    shape->setInDrawer(false);
    // Converted while the piece is still in the container, because afterwards its position no
    // longer relates to the container's space.
    shape->setPosition(getInnerContainer()->convertToWorldSpace(shape->getPosition()));
    shape->removeFromParent();
    std::erase(shapes_, shape);
}

void BasicShapeDrawer::resort(bool animated) {
    shuffle(shapes_, sharedRandom());
    moveShapesToDest(animated);
    updateContentSize();
}

// --- Layout ------------------------------------------------------------------------------------------------

void BasicShapeDrawer::moveShapesToDest(bool animated) {
    const float y = getTrayHeight() / 2 + kRaise;
    float x = kSpacing;
    for (BasicShape* shape : shapes_) {
        const float width = shape->getContentSize().width * BasicShape::kScaleInDrawer;
        // `x` is the slot's left edge and the position is the piece's centre. Pieces 84 and 126
        // wide scale to 71.4 and 107.1, so their centres come to 30 + 35.7 = 65.7 and 131.4 +
        // 53.55 = 184.95.
        const eng::Vec2 slot(x + width / 2, y);
        // Advances before the held piece is skipped, so its slot stays open for it.
        x += width + kSpacing;
        // The piece in the player's hand stays there.
        if (shape == draggedShape_.get())
            continue;
        // A move still running from an earlier layout would carry the piece on to its old slot.
        shape->stopAllActions();
        if (shape->getPosition() == slot)
            continue;
        if (animated)
            shape->runAction(eng::MoveTo::create(kLayoutSeconds, slot));
        else
            shape->setPosition(slot);
    }
}

float BasicShapeDrawer::computeContentWidth() const {
    // One gap more than there are pieces, which matches where `x` ends in moveShapesToDest: the
    // two pieces of 71.4 and 107.1 need 90 + 178.5 = 268.5.
    float width = kSpacing * float(shapes_.size() + 1);
    for (const BasicShape* shape : shapes_)
        width += shape->getContentSize().width * BasicShape::kScaleInDrawer;
    return width;
}

void BasicShapeDrawer::updateContentSize() {
    const float viewWidth = getContentSize().width;
    const float width = std::max(computeContentWidth(), viewWidth);
    setInnerContainerSize({width, getTrayHeight()});
    // No empty space at the right end after the strip got shorter.
    eng::Vec2 position = getInnerContainerPosition();
    // The container's x runs from 0 down to -(width - viewWidth). With a view of 750 and a width
    // now 1000, a container at -400 is brought back to -250; when everything fits, the limit is 0.
    if (position.x < -(width - viewWidth))
        setInnerContainerPosition({-(width - viewWidth), position.y});
    // The thumb depends on the width as well, so it is placed anew even if the position did not
    // change.
    updateScrollBar(getInnerContainerPosition().x);
}

// --- Touches -----------------------------------------------------------------------------------------------

BasicShape* BasicShapeDrawer::pickShape(eng::Vec2 worldPoint) const {
    // While a hint points at a piece in the tray, only that piece can be taken.
    BasicShape* hinted = getHintShape();
    if (hinted && hinted->isInDrawer())
        return hinted->containsPoint(worldPoint) ? hinted : nullptr;
    for (BasicShape* shape : shapes_)
        if (shape->containsPoint(worldPoint))
            return shape;
    return nullptr;
}

bool BasicShapeDrawer::onTouchBegan(eng::Touch* touch) {
    // Only one piece can be held at a time; a second finger is refused until the first lets go.
    if (draggedShape_ || !isEnabled())
        return false;
    BasicGame* game = getPuzzle();
    if (game && game->isGameOver())
        return false;
    if (BasicShape* shape = pickShape(touch->getLocation())) {
        // The piece is a child of the container, so a strip still gliding would carry it away from
        // the finger.
        stopAutoScroll();
        draggedShape_ = shape;
        dragTouch_ = touch;
        shape->setSelected(true);
        return true;
    }
    return ScrollView::onTouchBegan(touch);
}

void BasicShapeDrawer::onTouchMoved(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        // Moves by the touch's step, not to its point, so the piece keeps its distance from the
        // finger.
        draggedShape_->moveInDrawer(touch->getLocation() - touch->getPreviousLocation());
        return;
    }
    ScrollView::onTouchMoved(touch);
}

void BasicShapeDrawer::onTouchEnded(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        releaseDraggedShape();
        return;
    }
    ScrollView::onTouchEnded(touch);
}

void BasicShapeDrawer::onTouchCancelled(eng::Touch* touch) {
    if (draggedShape_ && touch == dragTouch_) {
        // A cancelled drag counts as letting go: the piece may still land on the board.
        releaseDraggedShape();
        return;
    }
    ScrollView::onTouchCancelled(touch);
}

void BasicShapeDrawer::releaseDraggedShape() {
    // Clears the held piece first, so that moveShapesToDest no longer skips it, and keeps it alive
    // while it changes parents.
    eng::RefPtr<BasicShape> shape = std::move(draggedShape_);
    dragTouch_ = nullptr;
    BasicGame* game = getPuzzle();
    // findNearestDest comes last because it sets the piece's `dest`, which is wanted only for a
    // piece let go off the tray.
    if (!game || shape->isLocatedInDrawer() || !shape->findNearestDest()) {
        // The piece is still listed at its old index; taking it out and inserting it by position
        // lets a drag reorder the tray. The total width stays the same, so no resize is needed.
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
    // Must follow the hand-over: deselecting a piece that is on the board snaps it to the `dest`
    // found above.
    shape->setSelected(false);
}

} // namespace game
