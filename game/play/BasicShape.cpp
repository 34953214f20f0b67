/*
 * Keeps a puzzle piece as a list of cell offsets, with a glow layer beneath a layer of cell
 * sprites. Three grid cells steer it: origin_ is its own place, dest_ where it would land and
 * location_ where it lies. Dragging updates dest_, and letting go on the board commits it to
 * location_ and starts the snap. Collision tests set one piece's dest_ against the other pieces'
 * location_. The game and board are looked up through the scene root, so a piece outside a game
 * finds no collisions and gets no landing hint. The drawing code skips glow hidden behind opaque
 * cells and hands out cell quads for batching.
 */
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
#include <cmath>

namespace game {
namespace {

constexpr int kPinZOrder = 100;

} // namespace

// The piece's glow: one sprite per cell, drawn around the piece's opaque cells where it can be.
class GlowLayer : public eng::Node {
public:
    // The layer comes back autoreleased, so the caller has to keep its own reference; null if init
    // fails.
    static GlowLayer* create(BasicShape* owner) {
        auto* layer = new GlowLayer(owner);
        if (!layer->init()) {
            layer->release();
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override {
        if (!isVisible())
            return;
        // The cropped drawing takes the piece's transform as the layer's own, which holds only
        // while the layer's transform is the identity. When it returns false it has drawn nothing,
        // so the plain visit below draws the glow once.
        if (owner_->cropsGlow_ && getNodeToParentTransform() == eng::AffineTransform::identity() &&
            owner_->drawGlowAroundCells(renderer, parentToWorld))
            return;
        Node::visit(renderer, parentToWorld, parentFlags);
    }

private:
    explicit GlowLayer(BasicShape* owner) : owner_(owner) {}

    // A bare pointer, because the parent already owns this layer and a counted reference back
    // would keep both alive for good.
    BasicShape* owner_; // the parent
};

// Has to run before addCell, which fills the two layers made here. The anchor is the middle of the
// box, and boardPosition() counts on that.
bool BasicShape::initShape(int columns, int rows, IVec2 origin) {
    if (!Node::init())
        return false;
    origin_ = origin;
    setContentSize({kGridWidth * float(columns), kGridWidth * float(rows)});
    setAnchorPoint({0.5f, 0.5f});
    selectionLayer_ = GlowLayer::create(this);
    selectionLayer_->setVisible(false);
    // Order 0 against 1 for the cells keeps the glow behind them.
    addChild(selectionLayer_.get(), 0);
    cellsLayer_ = eng::Node::create();
    addChild(cellsLayer_.get(), 1);
    return true;
}

// In the piece's own space, measured from its lower left corner: offset (2, 0) gives (2.5, 0.5)
// grid widths.
eng::Vec2 BasicShape::cellCentre(IVec2 offset) {
    return {(float(offset.x) + 0.5f) * kGridWidth, (float(offset.y) + 0.5f) * kGridWidth};
}

// A null `sprite` still makes a cell that collides and can be touched; it just draws nothing. Both
// vectors grow together, so index i means the same cell in each.
void BasicShape::addCell(IVec2 offset, eng::Sprite* sprite) {
    if (sprite) {
        sprite->setPosition(cellCentre(offset));
        cellsLayer_->addChild(sprite);
        // Read before the push below, so it is the index this sprite is about to get. Adding null,
        // sprite, sprite leaves firstCell_ at 1 and cellCount_ at 2.
        if (cellCount_++ == 0)
            firstCell_ = cellSprites_.size();
    }
    offsets_.push_back(offset);
    cellSprites_.push_back(sprite);
    // If a glow can't be made, the glow count no longer matches offsets_ and drawGlowAroundCells
    // leaves the drawing to the plain visit.
    if (auto* glow = eng::Sprite::createWithSpriteFrameName("color/c_selection.png")) {
        glow->setPosition(cellCentre(offset));
        selectionLayer_->addChild(glow);
    }
}

void BasicShape::setInDrawer(bool inDrawer) {
    inDrawer_ = inDrawer;
    // Forced, because inDrawer_ is already set and an ordinary frame change would be ignored.
    if (inDrawer)
        setAnimationFrame(0, true);
}

void BasicShape::setAnimationFrame(int frame, bool force) {
    // A piece in the tray or in the hand keeps its picture while the animation runs on for the
    // others.
    if (!force && (inDrawer_ || selected_))
        return;
    showFrame(frame);
}

// --- Selection ---------------------------------------------------------------------------------------------

void BasicShape::setSelected(bool selected) {
    // Selecting shows the glow, places the landing hint and lifts the piece from under the finger.
    // Deselecting snaps a board piece to the grid or returns a tray piece to its tray scale, and
    // hides both again. inDrawer_ picks the branch, so it must be up to date before the call.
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
        // Placed before the lift starts. For a board piece the hint therefore marks where it was
        // lying; for a tray piece it starts at the shadow offset and rises along with the piece.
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
        // A piece in the tray has no board cell to snap to.
        if (!inDrawer_)
            alignToGrid();
        hideSelection();
        // Only hidden, not removed: createDestHint() hands the same node out at the next pick-up.
        if (destHint_) {
            destHint_->stopAllActions();
            destHint_->setVisible(false);
        }
        if (inDrawer_)
            setScale(kScaleInDrawer);
    }
    // Called once scale, glow and hint are settled, so an override sees the finished state.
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

// The ghost has the piece's size and anchor, so the same position lines both up. `drop` lowers the
// cells inside the ghost, not the ghost itself, and so survives each setPosition.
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

// Made at the first selection that finds a board, then kept. Without a board nothing is stored, so
// a later call tries again.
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
    // location_ stays as it is: to other pieces this one still lies where it was until alignToGrid
    // commits the move.
    dest_ = origin_;
    showSelection();
}

// --- Dragging and snapping ---------------------------------------------------------------------------------

void BasicShape::moveInGame(eng::Vec2 delta) {
    // A step that would leave the bounds is dropped whole, not shortened.
    if (isOutOfBounds(delta))
        return;
    setPosition(getPosition() + delta);
    if (!destHint_)
        return;
    // A free cell pulls the hint onto it. Over the tray the hint follows the piece instead, and
    // with no free cell nearby it stays at the last one found.
    if (findNearestDest()) {
        // The lift begun in setSelected may still be moving the hint and would carry it off the
        // cell.
        destHint_->stopAllActions();
        destHint_->setPosition(boardPosition(dest_));
    } else if (isLocatedInDrawer()) {
        destHint_->setPosition(toBoardSpace(getWorldPosition() + eng::Vec2(kShadowOffsetX, kShadowOffsetY)));
    }
}

bool BasicShape::isOutOfBounds(eng::Vec2 delta) const {
    // Tests the height of the piece's lower left corner after the step; sideways movement is not
    // limited here.
    const float y = convertToWorldSpace({0.f, 0.f}).y + delta.y;
    const float top = eng::Director::getInstance()->getVisibleSize().height;
    return y < 0.f || y > top - kTopMargin;
}

bool BasicShape::findNearestDest() {
    if (isLocatedInDrawer())
        return false;
    const float half = kGridWidth / 2;
    // The middle of the lower left cell picks the grid cell, so the piece changes cells once that
    // middle crosses a border.
    const IVec2 c = IVec2::fromGL(toBoardSpace(convertToWorldSpace({half, half})));
    // Tried in this order, and the first free one wins. With c at (4, 2) that is (4, 2), (3, 2),
    // (5, 2), (4, 3), (4, 1).
    const IVec2 candidates[] = {c, {c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
    const IVec2 previous = dest_;
    for (IVec2 candidate : candidates) {
        // checkCollsion reads dest_, so each candidate is written there for its test; if none
        // fits, the old value is put back below.
        dest_ = candidate;
        if (!checkCollsion())
            return true;
    }
    dest_ = previous;
    return false;
}

void BasicShape::placeAt(IVec2 cell) {
    // Sets both cells at once, with no collision test, animation or sound. A move still running is
    // stopped, as it would carry the piece away again.
    location_ = dest_ = cell;
    stopAllActions();
    setPosition(boardPosition(cell));
}

void BasicShape::alignToGrid() {
    // A landing cell that another piece has taken since it was chosen (a hint sets it without looking)
    // is refused: the piece goes back to where it lay.
    if (checkCollsion())
        dest_ = location_;
    // Committed before the animation ends, so collision and result checks made right after letting
    // go already see the new cell. If (3, 2) was chosen but is taken by now, a piece from (1, 1)
    // glides back to (1, 1).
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
        // Placed at the end of the snap rather than at the piece, which is still on its way there.
        pin->setPosition(target);
        parent->addChild(pin, kPinZOrder);
    }
}

// --- Geometry ----------------------------------------------------------------------------------------------

IRect BasicShape::largestBlock(const std::vector<IVec2>& cells) {
    // Finds the largest rectangle made only of given cells, in the same coordinates as the cells.
    // No cells give a default IRect, and a cell listed twice counts once.
    if (cells.empty())
        return {};
    int minX = cells.front().x, maxX = minX, minY = cells.front().y, maxY = minY;
    for (IVec2 c : cells) {
        minX = std::min<int>(minX, c.x), maxX = std::max<int>(maxX, c.x);
        minY = std::min<int>(minY, c.y), maxY = std::max<int>(maxY, c.y);
    }
    const int w = maxX - minX + 1, h = maxY - minY + 1;
    std::vector<uint8_t> filled(size_t(w * h), 0);
    for (IVec2 c : cells)
        filled[size_t((c.y - minY) * w + (c.x - minX))] = 1;
    // Row by row, each column's run of filled cells ending in the row; the largest rectangle standing on
    // the row is found with a stack of rising runs.
    std::vector<int> height(size_t(w), 0), stack;
    IRect best;
    int bestArea = 0;
    for (int y = 0; y < h; ++y) {
        // A gap resets its column to 0, since a rectangle standing on this row can't reach past
        // it.
        for (int x = 0; x < w; ++x)
            height[size_t(x)] = filled[size_t(y * w + x)] ? height[size_t(x)] + 1 : 0;
        stack.clear();
        // Goes one step past the last column with height 0, which pops and measures the runs still
        // on the stack.
        for (int x = 0; x <= w; ++x) {
            const int hx = x < w ? height[size_t(x)] : 0;
            while (!stack.empty() && height[size_t(stack.back())] >= hx) {
                const int top = height[size_t(stack.back())];
                stack.pop_back();
                // The rectangle reaches left to just after the nearest lower column still on the
                // stack, or to the edge if there is none.
                const int left = stack.empty() ? 0 : stack.back() + 1;
                // For cells (0,0), (1,0), (2,0), (0,1), (1,1), row 0 gives 3 x 1 with area 3. In
                // row 1 the heights are 2, 2, 0, and at x = 2 the run of height 2 has left = 0, so
                // area 4 wins with lower left (0, 0). On a tie the first one found stays.
                if (top * (x - left) > bestArea) {
                    bestArea = top * (x - left);
                    best = IRect(minX + left, minY + y - top + 1, x - left, top);
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

// Fills opaqueCells_ row by row, so with 3 columns cell (1, 2) is at index 7. False means the
// layer or the box doesn't suit a cell grid, and the caller must not use the result.
bool BasicShape::markOpaqueCells(int& columns, int& rows) {
    static const eng::ShaderProgram* const plain = eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured);
    if (!cellsLayer_->isVisible() || cellsLayer_->getNodeToParentTransform() != eng::AffineTransform::identity() ||
        cellsLayer_->getChildrenCount() != cellCount_)
        return false;
    // The piece's cells that draw an opaque square exactly on their place, in a grid over its box.
    const eng::Size box = getContentSize();
    // The added half rounds to the nearest whole number, so 2.9999 from float division counts as 3
    // columns and not 2.
    columns = int(box.width / kGridWidth + 0.5f), rows = int(box.height / kGridWidth + 0.5f);
    if (columns <= 0 || rows <= 0 || columns > 64 || rows > 64)
        return false;
    opaqueCells_.assign(size_t(columns * rows), 0);
    const eng::Size cellSize(kGridWidth, kGridWidth);
    for (size_t i = 0; i < offsets_.size(); ++i) {
        const eng::Sprite* cell = cellSprites_[i];
        const IVec2 at = offsets_[i];
        if (!cell || !cell->isVisible() || at.x < 0 || at.y < 0 || at.x >= columns || at.y >= rows)
            continue;
        const eng::SpriteFrame* frame = cell->getSpriteFrame();
        // Each condition rules out a way for the glow to show through: a see-through frame,
        // fading, another program, or a sprite moved or scaled off its square. A cell that fails
        // one keeps 0 and the glow behind it is drawn.
        if (frame && frame->isOpaque() && cell->getDisplayedOpacity() == 255 && cell->getProgram() == plain &&
            !cell->isFlippedX() && !cell->isFlippedY() && cell->getContentSize() == cellSize &&
            frame->trimmedRectInBox() == eng::Rect(0.f, 0.f, kGridWidth, kGridWidth) &&
            cell->getNodeToParentTransform() ==
                eng::AffineTransform::translation(at.x * kGridWidth, at.y * kGridWidth))
            opaqueCells_[size_t(at.y * columns + at.x)] = 1;
    }
    return true;
}

// Works in two passes: the first checks every glow, the second draws. Refusing halfway through
// drawing would make the caller's plain visit draw some glows twice.
bool BasicShape::drawGlowAroundCells(eng::Renderer& renderer, const eng::AffineTransform& layerToWorld) {
    static const eng::ShaderProgram* const plain = eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured);
    const auto& glows = selectionLayer_->getChildren();
    int columns = 0, rows = 0;
    if (glows.size() != offsets_.size() || !markOpaqueCells(columns, rows))
        return false;
    // Places outside the piece's box count as not opaque, so the outer rim of the glow is kept.
    auto opaqueAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < columns && y < rows && opaqueCells_[size_t(y * columns + x)];
    };
    // Each glow covers its cell and one cell around it: 3 x 3 cells, drawn in rows of runs that miss the
    // opaque cells (a row with the runs of the row below grows those parts).
    constexpr float kGlowSize = 3.f * kGridWidth;
    const eng::Size glowSize(kGlowSize, kGlowSize);
    const eng::AffineTransform& t = layerToWorld;
    for (size_t i = 0; i < glows.size(); ++i) {
        // The layer holds only the glows addCell made.
        auto* glow = static_cast<eng::Sprite*>(glows[i].get());
        const eng::SpriteFrame* frame = glow->getSpriteFrame();
        const IVec2 at = offsets_[i];
        if (!frame || glow->getProgram() != plain || glow->isFlippedX() || glow->isFlippedY() ||
            glow->getContentSize() != glowSize || frame->trimmedRectInBox() != eng::Rect(0.f, 0.f, kGlowSize, kGlowSize) ||
            glow->getNodeToParentTransform() !=
                eng::AffineTransform::translation((at.x - 1) * kGridWidth, (at.y - 1) * kGridWidth))
            return false;
    }
    for (size_t i = 0; i < glows.size(); ++i) {
        auto* glow = static_cast<eng::Sprite*>(glows[i].get());
        if (!glow->isVisible() || glow->getDisplayedOpacity() == 0)
            continue;
        const IVec2 at = offsets_[i];
        // The parts, in thirds of the glow from its lower left: [x0, x1) x [y0, y1).
        struct Part {
            int x0, y0, x1, y1;
        } parts[9];
        int count = 0, rowStart = 0, rowCount = 0;
        // Row masks run from 0 to 7, so this value matches none and the first row starts its own
        // parts.
        uint8_t lastRow = 0xFF;
        for (int y = 0; y < 3; ++y) {
            uint8_t row = 0;
            // Bit x is set where the cell behind that third is opaque. A lone opaque cell gives
            // masks 0, 2, 0: a full strip, a left and a right piece, and another full strip, four
            // parts in all.
            for (int x = 0; x < 3; ++x)
                row |= uint8_t(opaqueAt(at.x - 1 + x, at.y - 1 + y) << x);
            if (row == lastRow) {
                // Same gaps as the row below, so its parts grow upwards by one instead of new ones
                // being added.
                for (int k = rowStart; k < rowStart + rowCount; ++k)
                    parts[k].y1 = y + 1;
                continue;
            }
            lastRow = row;
            rowStart = count;
            for (int x = 0; x < 3;) {
                if (row & (1 << x)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < 3 && !(row & (1 << end)))
                    ++end;
                parts[count++] = {x, y, end, y + 1};
                x = end;
            }
            rowCount = count - rowStart;
        }
        // All nine cells are opaque and nothing of this glow would be seen.
        if (count == 0)
            continue;
        // The corners as the sprite draws them; the inner edges at whole cells of its box.
        const eng::AffineTransform g = t * glow->getNodeToParentTransform();
        eng::Vertex quad[4];
        glow->quadVertices(g, quad);
        // The corners exactly as the sprite draws them; the inner edges at whole cells of its box, their
        // texture coordinates in between.
        auto vertexAt = [&](int x, int y) {
            // The quad's order is lower left, lower right, upper left, upper right, which makes x
            // = 3 add 1 and y = 3 add 2.
            if ((x == 0 || x == 3) && (y == 0 || y == 3))
                return quad[(x == 3 ? 1 : 0) + (y == 3 ? 2 : 0)];
            eng::Vertex v = quad[0];
            const float px = float(x) * kGridWidth, py = float(y) * kGridWidth;
            const float fx = float(x) / 3.f, fy = float(y) / 3.f;
            v.x = g.a * px + g.c * py + g.tx;
            v.y = g.b * px + g.d * py + g.ty;
            // Goes along both edges from the lower left corner, so it holds whichever way the
            // texture coordinates run across the quad.
            v.u = quad[0].u + (quad[1].u - quad[0].u) * fx + (quad[2].u - quad[0].u) * fy;
            v.v = quad[0].v + (quad[1].v - quad[0].v) * fx + (quad[2].v - quad[0].v) * fy;
            return v;
        };
        eng::Vertex* out = nullptr;
        const eng::DrawState state{glow->getTexture()->backendHandle(), glow->getProgram(), glow->getProgramParam(),
                                   glow->getBlendFunc(), false};
        for (int k = 0; k < count; ++k) {
            const Part& p = parts[k];
            out = renderer.addQuad(state);
            out[0] = vertexAt(p.x0, p.y0);
            out[1] = vertexAt(p.x1, p.y0);
            out[2] = vertexAt(p.x0, p.y1);
            out[3] = vertexAt(p.x1, p.y1);
            // The opposite corners give the area, with abs because a mirrored transform can make
            // it negative. The mark applies to the last quad, so it has to directly follow that
            // quad's addQuad.
            if (std::abs((out[3].x - out[0].x) * (out[3].y - out[0].y)) >= eng::kOcclusionMinArea)
                renderer.markLastQuadLarge();
        }
    }
    return true;
}

// During a snap location_ already names the new cell while the position lags behind, so this stays
// false until the piece has arrived.
bool BasicShape::isAtRestOnBoard() const {
    if (!isVisible() || selected_ || inDrawer_ || !cellsLayer_->isVisible() || getScaleX() != 1.f ||
        getScaleY() != 1.f || getRotation() != 0.f || getPosition() != boardPosition(location_))
        return false;
    for (const eng::Sprite* sprite : cellSprites_)
        if (sprite && (!sprite->isVisible() || sprite->getDisplayedOpacity() != 255))
            return false;
    return true;
}

// Adds the piece's cells to a batch shared with other pieces. False means it can't join, with
// `quads` and `state` left untouched; true may also mean that there was nothing to draw.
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
    // firstCell_ is valid here because cellCount_ is not 0. This sprite sets the texture and
    // parameter that the others have to share.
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
    // The first piece to add quads decides the state; a later one joins only if its own is equal.
    if (!quads.empty() && !(mine == state))
        return false;
    state = mine;
    const eng::AffineTransform toWorld =
        parentToWorld * getNodeToParentTransform() * cellsLayer_->getNodeToParentTransform();
    const size_t start = quads.size();
    // Four vertices per sprite: with 12 already there, 5 sprites make it 32. Growing once up front
    // keeps `out` valid through the loop.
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
    // Going through the node's own space undoes the tray scale, so the test works there as well as
    // on the board. Testing cell by cell leaves the gaps of an L-shaped piece untouchable.
    const eng::Vec2 local = convertToNodeSpace(worldPoint);
    for (IVec2 offset : offsets_) {
        const eng::Rect square(offset.x * kGridWidth, offset.y * kGridWidth, kGridWidth, kGridWidth);
        if (square.containsPoint(local))
            return true;
    }
    return false;
}

bool BasicShape::containsLocation(IVec2 cell) const {
    // Uses where the piece lies, not where it would land. At (3, 2) with offsets (0, 0) and (1,
    // 0), cell (4, 2) is found and (4, 3) is not.
    return std::find(offsets_.begin(), offsets_.end(), cell - location_) != offsets_.end();
}

// Not symmetric: this piece is taken at dest_, the other one at location_.
bool BasicShape::hasCollsion(const BasicShape* other) const {
    for (IVec2 offset : offsets_)
        if (other->containsLocation(dest_ + offset))
            return true;
    return false;
}

bool BasicShape::checkCollsion() const {
    BasicGame* game = getPuzzle();
    // Outside a game the answer is false, so any cell counts as free.
    return game && game->checkCollision(this);
}

bool BasicShape::isLocatedInDrawer() const {
    // Judged by the middle of the piece; exactly at the tray's height it counts as being on the
    // board.
    return getWorldPosition().y < BasicShapeDrawer::getTrayHeight();
}

eng::Vec2 BasicShape::boardPosition(IVec2 cell) const {
    const float half = kGridWidth / 2;
    const eng::Size size = getContentSize();
    // Shifts from the lower left cell to the middle of the box, where the anchor is: nothing for a
    // single cell, (1, 0.5) grid widths for a piece of 3 x 2.
    return cell.toGL() + eng::Vec2(size.width / 2 - half, size.height / 2 - half);
}

eng::Vec2 BasicShape::getWorldPosition() const {
    const eng::Size size = getContentSize();
    return convertToWorldSpace({size.width / 2, size.height / 2});
}

BasicGame* BasicShape::getPuzzle() const {
    // Looked up anew at each call, since the piece changes parents between tray and board. Null
    // when the root is not a game.
    return dynamic_cast<BasicGame*>(const_cast<BasicShape*>(this)->getRoot());
}

eng::Node* BasicShape::getBoard() const {
    BasicGame* game = getPuzzle();
    return game ? game->getBoard() : nullptr;
}

eng::Vec2 BasicShape::toBoardSpace(eng::Vec2 worldPoint) const {
    eng::Node* board = getBoard();
    // Without a board the world point comes back unchanged.
    return board ? board->convertToNodeSpace(worldPoint) : worldPoint;
}

} // namespace game
