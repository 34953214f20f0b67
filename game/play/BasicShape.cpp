#include "game/play/BasicShape.h"

#include "game/base/Sounds.h"
#include "game/play/BasicGame.h"
#include "game/play/BasicShapeDrawer.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kPinZOrder = 100;

} // namespace

bool BasicShape::initShape(int columns, int rows, IVec2 origin) {
    if (!Node::init())
        return false;
    origin_ = origin;
    setContentSize({kGridWidth * float(columns), kGridWidth * float(rows)});
    setAnchorPoint({0.5f, 0.5f});
    selectionLayer_ = eng::Node::create();
    selectionLayer_->setVisible(false);
    addChild(selectionLayer_.get(), 0);
    cellsLayer_ = eng::Node::create();
    addChild(cellsLayer_.get(), 1);
    return true;
}

eng::Vec2 BasicShape::cellCentre(IVec2 offset) {
    return {(float(offset.x) + 0.5f) * kGridWidth, (float(offset.y) + 0.5f) * kGridWidth};
}

void BasicShape::addCell(IVec2 offset, eng::Sprite* sprite) {
    if (sprite) {
        sprite->setPosition(cellCentre(offset));
        cellsLayer_->addChild(sprite);
        if (cellCount_++ == 0)
            firstCell_ = cellSprites_.size();
    }
    offsets_.push_back(offset);
    cellSprites_.push_back(sprite);
    if (auto* glow = eng::Sprite::createWithSpriteFrameName("color/c_selection.png")) {
        glow->setPosition(cellCentre(offset));
        selectionLayer_->addChild(glow);
    }
}

void BasicShape::setInDrawer(bool inDrawer) {
    inDrawer_ = inDrawer;
    if (inDrawer)
        setAnimationFrame(0, true);
}

void BasicShape::setAnimationFrame(int frame, bool force) {
    if (!force && (inDrawer_ || selected_))
        return;
    showFrame(frame);
}

// --- Selection ---------------------------------------------------------------------------------------------

void BasicShape::setSelected(bool selected) {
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
    onSelectionChanged();
    setLocalZOrder(selected_ ? kZSelected : kZNormal);
}

void BasicShape::showSelection() {
    selectionLayer_->setVisible(true);
}

bool BasicShape::isSelectionShown() const {
    return selectionLayer_->isVisible();
}

void BasicShape::hideSelection() {
    selectionLayer_->setVisible(false);
}

eng::Node* BasicShape::createGhost(float drop) const {
    eng::Node* ghost = eng::Node::create();
    ghost->setContentSize(getContentSize());
    ghost->setAnchorPoint({0.5f, 0.5f});
    for (size_t i = 0; i < offsets_.size(); ++i) {
        if (eng::Sprite* cell = createCellSprite(i)) {
            cell->setPosition(cellCentre(offsets_[i]) - eng::Vec2(0.f, drop));
            cell->setOpacity(kGhostOpacity);
            ghost->addChild(cell);
        }
    }
    return ghost;
}

eng::Node* BasicShape::createDestHint() {
    if (destHint_)
        return destHint_.get();
    eng::Node* board = getBoard();
    if (!board)
        return nullptr;
    destHint_ = createGhost(kDestHintDrop);
    destHint_->setVisible(false);
    board->addChild(destHint_.get(), BasicGame::kZDestHint);
    return destHint_.get();
}

void BasicShape::setTargetDest() {
    dest_ = origin_;
    showSelection();
}

// --- Dragging and snapping ---------------------------------------------------------------------------------

void BasicShape::moveInGame(eng::Vec2 delta) {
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

bool BasicShape::isOutOfBounds(eng::Vec2 delta) const {
    const float y = convertToWorldSpace({0.f, 0.f}).y + delta.y;
    const float top = eng::Director::getInstance()->getVisibleSize().height;
    return y < 0.f || y > top - kTopMargin;
}

bool BasicShape::findNearestDest() {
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

void BasicShape::placeAt(IVec2 cell) {
    location_ = dest_ = cell;
    stopAllActions();
    setPosition(boardPosition(cell));
}

void BasicShape::alignToGrid() {
    // A landing cell that another piece has taken since it was chosen (a hint sets it without looking)
    // is refused: the piece goes back to where it lay.
    if (checkCollsion())
        dest_ = location_;
    location_ = dest_;
    const eng::Vec2 target = boardPosition(location_);
    stopAllActions();
    runAction(eng::MoveTo::create(kSnapSeconds, target));
    Sounds::playEffect(Sounds::kTap);
    addLandingBurst(target);
}

void BasicShape::addLandingBurst(eng::Vec2 target) {
    eng::Node* parent = getParent();
    if (!parent)
        return;
    if (auto* pin = eng::ParticleSystem::create("res/pin.plist")) {
        pin->setAutoRemoveOnFinish(true);
        pin->setPosition(target);
        parent->addChild(pin, kPinZOrder);
    }
}

// --- Geometry ----------------------------------------------------------------------------------------------

bool BasicShape::isAtRestOnBoard() const {
    if (!isVisible() || selected_ || inDrawer_ || !cellsLayer_->isVisible() || getScaleX() != 1.f ||
        getScaleY() != 1.f || getRotation() != 0.f || getPosition() != boardPosition(location_))
        return false;
    for (const eng::Sprite* sprite : cellSprites_)
        if (sprite && (!sprite->isVisible() || sprite->getDisplayedOpacity() != 255))
            return false;
    return true;
}

bool BasicShape::appendOpaqueCells(const eng::AffineTransform& parentToWorld, std::vector<eng::Vertex>& quads,
                                   eng::DrawState& state) const {
    if (!isVisible())
        return true;
    // The cell sprites are the cells layer's children, in the order they were added.
    if (selectionLayer_->isVisible() || getChildrenCount() != 2 ||
        cellsLayer_->getChildrenCount() != cellCount_)
        return false;
    if (!cellsLayer_->isVisible() || cellCount_ == 0)
        return true;
    static const eng::ShaderProgram* const plain = eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured);
    const eng::Sprite* first = cellSprites_[firstCell_];
    const eng::Texture* texture = first->getTexture();
    const eng::Color4F param = first->getProgramParam();
    for (const eng::Sprite* sprite : cellSprites_) {
        if (!sprite)
            continue;
        const eng::SpriteFrame* frame = sprite->getSpriteFrame();
        if (!sprite->isVisible() || !frame || !frame->isOpaque() || sprite->getDisplayedOpacity() != 255 ||
            sprite->getProgram() != plain || sprite->getChildrenCount() != 0 || frame->texture() != texture ||
            !(sprite->getBlendFunc() == eng::BlendFunc::alphaPremultiplied()) ||
            !(sprite->getProgramParam() == param))
            return false;
    }
    const eng::DrawState mine{texture->backendHandle(), const_cast<eng::ShaderProgram*>(plain), param,
                              eng::BlendFunc::alphaPremultiplied(), true};
    if (!quads.empty() && !(mine == state))
        return false;
    state = mine;
    const eng::AffineTransform toWorld =
        parentToWorld * getNodeToParentTransform() * cellsLayer_->getNodeToParentTransform();
    const size_t start = quads.size();
    quads.resize(start + cellCount_ * 4);
    eng::Vertex* out = quads.data() + start;
    for (const eng::Sprite* sprite : cellSprites_) {
        if (!sprite)
            continue;
        sprite->quadVertices(toWorld * sprite->getNodeToParentTransform(), out);
        out += 4;
    }
    return true;
}

bool BasicShape::containsPoint(eng::Vec2 worldPoint) const {
    const eng::Vec2 local = convertToNodeSpace(worldPoint);
    for (IVec2 offset : offsets_) {
        const eng::Rect square(offset.x * kGridWidth, offset.y * kGridWidth, kGridWidth, kGridWidth);
        if (square.containsPoint(local))
            return true;
    }
    return false;
}

bool BasicShape::containsLocation(IVec2 cell) const {
    return std::find(offsets_.begin(), offsets_.end(), cell - location_) != offsets_.end();
}

bool BasicShape::hasCollsion(const BasicShape* other) const {
    for (IVec2 offset : offsets_)
        if (other->containsLocation(dest_ + offset))
            return true;
    return false;
}

bool BasicShape::checkCollsion() const {
    BasicGame* game = getPuzzle();
    return game && game->checkCollision(this);
}

bool BasicShape::isLocatedInDrawer() const {
    return getWorldPosition().y < BasicShapeDrawer::getTrayHeight();
}

eng::Vec2 BasicShape::boardPosition(IVec2 cell) const {
    const float half = kGridWidth / 2;
    const eng::Size size = getContentSize();
    return cell.toGL() + eng::Vec2(size.width / 2 - half, size.height / 2 - half);
}

eng::Vec2 BasicShape::getWorldPosition() const {
    const eng::Size size = getContentSize();
    return convertToWorldSpace({size.width / 2, size.height / 2});
}

BasicGame* BasicShape::getPuzzle() const {
    return dynamic_cast<BasicGame*>(const_cast<BasicShape*>(this)->getRoot());
}

eng::Node* BasicShape::getBoard() const {
    BasicGame* game = getPuzzle();
    return game ? game->getBoard() : nullptr;
}

eng::Vec2 BasicShape::toBoardSpace(eng::Vec2 worldPoint) const {
    eng::Node* board = getBoard();
    return board ? board->convertToNodeSpace(worldPoint) : worldPoint;
}

} // namespace game
