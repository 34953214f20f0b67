#include "game/play/Shape.h"

#include "game/base/Sounds.h"
#include "game/library/LevelData.h"
#include "game/play/BasicShapeDrawer.h"
#include "game/play/GameScene.h"
#include "game/ui/CellSprites.h"

#include "engine/base/Log.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

constexpr uint8_t kDestHintOpacity = 102;
// The landing hint's bricks sit a little lower, like a shadow under the piece.
constexpr float kDestHintDrop = 5.f;
constexpr int kPinZOrder = 100;

eng::Vec2 cellCentre(const BlockData& block) {
    return {(block.x + 0.5f) * kGridWidth, (block.y + 0.5f) * kGridWidth};
}

} // namespace

Shape* Shape::create(ShapeData* data) {
    auto* shape = new Shape();
    if (!shape->init(data)) {
        shape->release();
        return nullptr;
    }
    shape->autorelease();
    return shape;
}

bool Shape::init(ShapeData* data) {
    if (!data || !Node::init())
        return false;
    data_ = data;
    int maxX = 0, maxY = 0;
    for (const BlockData& block : data->blocks) {
        maxX = std::max(maxX, int(block.x));
        maxY = std::max(maxY, int(block.y));
    }
    setContentSize({kGridWidth * float(maxX + 1), kGridWidth * float(maxY + 1)});
    setAnchorPoint({0.5f, 0.5f});

    selectionLayer_ = eng::Node::create();
    selectionLayer_->setVisible(false);
    addChild(selectionLayer_.get(), 0);
    cellsLayer_ = eng::Node::create();
    addChild(cellsLayer_.get(), 1);
    cellSprites_.reserve(data->blocks.size());
    for (const BlockData& block : data->blocks) {
        eng::Sprite* cell = nullptr;
        int color = block.colorAt(0);
        if (block.colors.empty() || color > kMaxColorIndex) {
            eng::logWarning("WARNING: invalid color at (%d, %d)", int(block.x) + data->offset.x,
                            int(block.y) + data->offset.y);
        } else if ((cell = eng::Sprite::createWithSpriteFrameName(getColorRes(color)))) {
            cell->setPosition(cellCentre(block));
            cellsLayer_->addChild(cell);
        }
        cellSprites_.push_back(cell);
        if (auto* glow = eng::Sprite::createWithSpriteFrameName("color/c_selection.png")) {
            glow->setPosition(cellCentre(block));
            selectionLayer_->addChild(glow);
        }
    }
    return true;
}

void Shape::setInDrawer(bool inDrawer) {
    inDrawer_ = inDrawer;
    if (inDrawer)
        setAnimationFrame(0, true);
}

// --- Selection ---------------------------------------------------------------------------------------------

void Shape::setSelected(bool selected) {
    selected_ = selected;
    if (selected) {
        showSelection();
        eng::Node* hint = createDestHint();
        if (hint) {
            hint->stopAllActions();
            hint->setVisible(true);
        }
        float lift = inDrawer_ ? kLiftInDrawer : kLiftOnBoard;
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
        // A snap or tray move still running would fight the drag.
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
    if (selected_ || inDrawer_)
        setAnimationFrame(0, true);
    setLocalZOrder(selected_ ? kZSelected : kZNormal);
}

void Shape::showSelection() {
    selectionLayer_->setVisible(true);
}

bool Shape::isSelectionShown() const {
    return selectionLayer_->isVisible();
}

void Shape::hideSelection() {
    selectionLayer_->setVisible(false);
}

eng::Node* Shape::createDestHint() {
    if (destHint_)
        return destHint_.get();
    eng::Node* board = getBoard();
    if (!board)
        return nullptr;
    destHint_ = eng::Node::create();
    destHint_->setContentSize(getContentSize());
    destHint_->setAnchorPoint({0.5f, 0.5f});
    destHint_->setVisible(false);
    for (const BlockData& block : data_->blocks) {
        int color = block.colorAt(0);
        if (block.colors.empty() || color > kMaxColorIndex)
            continue;
        if (auto* cell = eng::Sprite::createWithSpriteFrameName(getColorRes(color))) {
            cell->setPosition(cellCentre(block) - eng::Vec2(0.f, kDestHintDrop));
            cell->setOpacity(kDestHintOpacity);
            destHint_->addChild(cell);
        }
    }
    board->addChild(destHint_.get(), GameScene::kZDestHint);
    return destHint_.get();
}

void Shape::setTargetDest() {
    dest_ = data_->offset;
    showSelection();
}

// --- Animation ---------------------------------------------------------------------------------------------

void Shape::setAnimationFrame(int frame, bool force) {
    if (!force && (inDrawer_ || selected_))
        return;
    for (size_t i = 0; i < data_->blocks.size(); ++i) {
        const BlockData& block = data_->blocks[i];
        if (block.colors.size() < 2 || !cellSprites_[i])
            continue;
        int color = block.colorAt(frame);
        if (color <= kMaxColorIndex)
            cellSprites_[i]->setSpriteFrame(getColorRes(color));
    }
}

// --- Dragging and snapping ---------------------------------------------------------------------------------

void Shape::moveInGame(eng::Vec2 delta) {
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

bool Shape::isOutOfBounds(eng::Vec2 delta) const {
    float y = convertToWorldSpace({0.f, 0.f}).y + delta.y;
    float top = eng::Director::getInstance()->getVisibleSize().height;
    return y < 0.f || y > top - kTopMargin;
}

bool Shape::findNearestDest() {
    if (isLocatedInDrawer())
        return false;
    const float half = kGridWidth / 2;
    IVec2 c = IVec2::fromGL(toBoardSpace(convertToWorldSpace({half, half})));
    const IVec2 candidates[] = {c, {c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    IVec2 previous = dest_;
    for (IVec2 candidate : candidates) {
        dest_ = candidate;
        if (!checkCollsion())
            return true;
    }
    dest_ = previous;
    return false;
}

void Shape::placeAt(IVec2 cell) {
    location_ = dest_ = cell;
    stopAllActions();
    setPosition(boardPosition(cell));
}

void Shape::alignToGrid() {
    // A landing cell that another piece has taken since it was chosen (a hint sets it without looking)
    // is refused: the piece goes back to where it lay.
    if (checkCollsion())
        dest_ = location_;
    location_ = dest_;
    eng::Vec2 target = boardPosition(location_);
    stopAllActions();
    runAction(eng::MoveTo::create(kSnapSeconds, target));
    Sounds::playEffect(Sounds::kTap);
    if (eng::Node* parent = getParent()) {
        if (auto* pin = eng::ParticleSystem::create("res/pin.plist")) {
            pin->setAutoRemoveOnFinish(true);
            pin->setPosition(target);
            parent->addChild(pin, kPinZOrder);
        }
    }
}

// --- Geometry ----------------------------------------------------------------------------------------------

bool Shape::containsPoint(eng::Vec2 worldPoint) const {
    eng::Vec2 local = convertToNodeSpace(worldPoint);
    for (const BlockData& block : data_->blocks) {
        eng::Rect square(block.x * kGridWidth, block.y * kGridWidth, kGridWidth, kGridWidth);
        if (square.containsPoint(local))
            return true;
    }
    return false;
}

bool Shape::containsLocation(IVec2 cell) const {
    IVec2 relative = cell - location_;
    for (const BlockData& block : data_->blocks)
        if (block.position() == relative)
            return true;
    return false;
}

bool Shape::hasCollsion(const Shape* other) const {
    for (const BlockData& block : data_->blocks)
        if (other->containsLocation(dest_ + block.position()))
            return true;
    return false;
}

bool Shape::checkCollsion() const {
    GameScene* game = getGame();
    return game && game->checkCollision(this);
}

bool Shape::isInContainer(const LevelData* level) const {
    for (const BlockData& block : data_->blocks)
        if (level->isEmptyAt(location_ + block.position()))
            return false;
    return true;
}

bool Shape::isLocatedInDrawer() const {
    return getWorldPosition().y < BasicShapeDrawer::getTrayHeight();
}

eng::Vec2 Shape::boardPosition(IVec2 cell) const {
    const float half = kGridWidth / 2;
    eng::Size size = getContentSize();
    return cell.toGL() + eng::Vec2(size.width / 2 - half, size.height / 2 - half);
}

eng::Vec2 Shape::getWorldPosition() const {
    eng::Size size = getContentSize();
    return convertToWorldSpace({size.width / 2, size.height / 2});
}

GameScene* Shape::getGame() const {
    return dynamic_cast<GameScene*>(const_cast<Shape*>(this)->getRoot());
}

eng::Node* Shape::getBoard() const {
    GameScene* game = getGame();
    return game ? game->getBoard() : nullptr;
}

eng::Vec2 Shape::toBoardSpace(eng::Vec2 worldPoint) const {
    eng::Node* board = getBoard();
    return board ? board->convertToNodeSpace(worldPoint) : worldPoint;
}

} // namespace game
