#include "game/big/SmallShape.h"

#include "game/base/Sounds.h"
#include "game/big/BigCells.h"
#include "game/big/BigGameScene.h"
#include "game/big/SmallShapeDrawer.h"
#include "game/library/BigLevel.h"
#include "game/library/SmallSlice.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

constexpr float kDestHintDrop = 5.f;
constexpr int kPinZOrder = 100;

} // namespace

SmallShape* SmallShape::create(const SmallSlice* slice) {
    auto* shape = new SmallShape();
    if (!shape->init(slice)) {
        shape->release();
        return nullptr;
    }
    shape->autorelease();
    return shape;
}

eng::Vec2 SmallShape::cellCentre(IVec2 cell) const {
    return {(float(cell.x - origin_.x) + 0.5f) * kGridWidth, (float(cell.y - origin_.y) + 0.5f) * kGridWidth};
}

bool SmallShape::init(const SmallSlice* slice) {
    if (!slice || slice->getPixelCount() == 0 || !Node::init())
        return false;
    slice_ = slice;
    const IRect bounds = slice->getBounds();
    origin_ = {bounds.x, bounds.y};
    setContentSize({kGridWidth * float(bounds.w), kGridWidth * float(bounds.h)});
    setAnchorPoint({0.5f, 0.5f});

    selectionLayer_ = eng::Node::create();
    selectionLayer_->setVisible(false);
    addChild(selectionLayer_.get(), 0);
    cellsLayer_ = eng::Node::create();
    addChild(cellsLayer_.get(), 1);
    // Row by row, so the pieces look the same on every run.
    cells_.assign(slice->getCells().begin(), slice->getCells().end());
    std::sort(cells_.begin(), cells_.end());
    cellSprites_.reserve(cells_.size());
    for (IVec2 cell : cells_) {
        eng::Sprite* sprite = createBigCell(slice->getColor(cell.x, cell.y, 0));
        if (sprite) {
            sprite->setPosition(cellCentre(cell));
            cellsLayer_->addChild(sprite);
        }
        cellSprites_.push_back(sprite);
        if (auto* glow = eng::Sprite::createWithSpriteFrameName("color/c_selection.png")) {
            glow->setPosition(cellCentre(cell));
            selectionLayer_->addChild(glow);
        }
    }
    return true;
}

void SmallShape::setInDrawer(bool inDrawer) {
    inDrawer_ = inDrawer;
    // The tray shows the picture's first frame.
    if (inDrawer)
        setAnimationFrame(0);
}

void SmallShape::setAnimationFrame(int frame) {
    for (size_t i = 0; i < cells_.size(); ++i)
        setBigCellColor(cellSprites_[i], slice_->getColor(cells_[i].x, cells_[i].y, frame));
}

// --- Selection ---------------------------------------------------------------------------------------------

void SmallShape::setSelected(bool selected) {
    selected_ = selected;
    if (selected) {
        showSelection();
        eng::Node* hint = createDestHint();
        if (hint) {
            hint->stopAllActions();
            hint->setVisible(true);
        }
        const float lift = inDrawer_ ? kLiftInDrawer : kLiftOnBoard;
        if (inDrawer_)
            setScale(1.f);
        if (hint) {
            eng::Vec2 at = getWorldPosition();
            if (inDrawer_)
                at += eng::Vec2(kShadowOffsetX, kShadowOffsetY);
            hint->setPosition(toBoardSpace(at));
            if (inDrawer_)
                hint->runAction(eng::MoveBy::create(kLiftSeconds, {0.f, lift}));
        }
        stopAllActions();
        runAction(eng::MoveBy::create(kLiftSeconds, {0.f, lift}));
    } else {
        if (!inDrawer_)
            alignToGrid();
        hideSelection();
        if (destHint_) {
            destHint_->stopAllActions();
            destHint_->setVisible(false);
        }
        if (inDrawer_)
            setScale(kScaleInDrawer);
    }
    setLocalZOrder(selected_ ? kZSelected : kZNormal);
}

void SmallShape::showSelection() {
    selectionLayer_->setVisible(true);
}

void SmallShape::hideSelection() {
    selectionLayer_->setVisible(false);
}

eng::Node* SmallShape::createGhost() const {
    eng::Node* ghost = eng::Node::create();
    ghost->setContentSize(getContentSize());
    ghost->setAnchorPoint({0.5f, 0.5f});
    for (IVec2 cell : cells_) {
        if (eng::Sprite* sprite = createBigCell(slice_->getColor(cell.x, cell.y, 0))) {
            sprite->setPosition(cellCentre(cell));
            sprite->setOpacity(kHintOpacity);
            ghost->addChild(sprite);
        }
    }
    return ghost;
}

eng::Node* SmallShape::createDestHint() {
    if (destHint_)
        return destHint_.get();
    eng::Node* board = getBoard();
    if (!board)
        return nullptr;
    destHint_ = createGhost();
    for (const auto& child : destHint_->getChildren())
        child->setPosition(child->getPosition() - eng::Vec2(0.f, kDestHintDrop));
    destHint_->setVisible(false);
    board->addChild(destHint_.get(), BigGameScene::kZDestHint);
    return destHint_.get();
}

void SmallShape::setTargetDest() {
    dest_ = origin_;
    showSelection();
}

// --- Dragging and snapping ---------------------------------------------------------------------------------

void SmallShape::moveInGame(eng::Vec2 delta) {
    if (isOutOfBounds(delta))
        return;
    setPosition(getPosition() + delta);
    if (!destHint_)
        return;
    if (findNearestDest()) {
        destHint_->stopAllActions();
        destHint_->setPosition(boardPosition(dest_));
    } else if (isLocatedInDrawer()) {
        destHint_->setPosition(toBoardSpace(getWorldPosition() + eng::Vec2(kShadowOffsetX, kShadowOffsetY)));
    }
}

bool SmallShape::isOutOfBounds(eng::Vec2 delta) const {
    const float y = convertToWorldSpace({0.f, 0.f}).y + delta.y;
    const float top = eng::Director::getInstance()->getVisibleSize().height;
    return y < 0.f || y > top - kTopMargin;
}

bool SmallShape::findNearestDest() {
    if (isLocatedInDrawer())
        return false;
    const float half = kGridWidth / 2;
    const IVec2 c = IVec2::fromGL(toBoardSpace(convertToWorldSpace({half, half})));
    const IVec2 candidates[] = {c, {c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    const IVec2 previous = dest_;
    for (IVec2 candidate : candidates) {
        dest_ = candidate;
        if (!checkCollsion())
            return true;
    }
    dest_ = previous;
    return false;
}

void SmallShape::alignToGrid() {
    if (checkCollsion())
        dest_ = location_;
    location_ = dest_;
    const eng::Vec2 target = boardPosition(location_);
    stopAllActions();
    runAction(eng::MoveTo::create(kSnapSeconds, target));
    Sounds::playEffect(Sounds::kTap);
    // The burst rides on the piece, at its centre.
    if (auto* pin = eng::ParticleSystem::create("res/pin.plist")) {
        pin->setAutoRemoveOnFinish(true);
        pin->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        addChild(pin, kPinZOrder);
    }
}

// --- Geometry ----------------------------------------------------------------------------------------------

bool SmallShape::containsPoint(eng::Vec2 worldPoint) const {
    const eng::Vec2 local = convertToNodeSpace(worldPoint);
    const eng::Size size = getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x < size.width && local.y < size.height;
}

bool SmallShape::containsLocation(IVec2 cell) const {
    return slice_->contains(cell - location_ + origin_);
}

bool SmallShape::hasCollsion(const SmallShape* other) const {
    for (IVec2 cell : cells_)
        if (other->containsLocation(dest_ + (cell - origin_)))
            return true;
    return false;
}

bool SmallShape::checkCollsion() const {
    BigGameScene* game = getGame();
    return game && game->checkCollision(this);
}

bool SmallShape::isInContainer(const BigSlice* slice) const {
    for (IVec2 cell : cells_)
        if (!slice->contains(location_ + (cell - origin_)))
            return false;
    return true;
}

bool SmallShape::isInPlace() const {
    return !inDrawer_ && location_ == origin_;
}

bool SmallShape::isLocatedInDrawer() const {
    return getWorldPosition().y < SmallShapeDrawer::getTrayHeight();
}

eng::Vec2 SmallShape::boardPosition(IVec2 cell) const {
    const float half = kGridWidth / 2;
    const eng::Size size = getContentSize();
    return cell.toGL() + eng::Vec2(size.width / 2 - half, size.height / 2 - half);
}

eng::Vec2 SmallShape::getWorldPosition() const {
    const eng::Size size = getContentSize();
    return convertToWorldSpace({size.width / 2, size.height / 2});
}

BigGameScene* SmallShape::getGame() const {
    return dynamic_cast<BigGameScene*>(const_cast<SmallShape*>(this)->getRoot());
}

eng::Node* SmallShape::getBoard() const {
    BigGameScene* game = getGame();
    return game ? game->getBoard() : nullptr;
}

eng::Vec2 SmallShape::toBoardSpace(eng::Vec2 worldPoint) const {
    eng::Node* board = getBoard();
    return board ? board->convertToNodeSpace(worldPoint) : worldPoint;
}

} // namespace game
