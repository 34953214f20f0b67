/*
 * Turns a level's shapes and border runs into sprites of one batch, then animates the picture by
 * swapping the frames of the bricks in place. init settles the colouring and the fit first,
 * because drawBlocks and drawOutline both read geometry_ and the bricks are named through
 * coloured_. drawBlocks fills two lists in step, which showFrame later walks to recolour the
 * bricks. The border and shadow are drawn once and stay as they are through the animation.
 */
#include "game/ui/LevelThumb.h"

#include "game/library/LevelData.h"
#include "game/ui/CellSprites.h"

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"

namespace game {
namespace {

// A batch draws from one texture, so the brick, border and shadow frames all have to lie on this
// sheet.
constexpr const char* kSheet = "res/v2.png";
// Border bars reach this far past each end of their run, so convex corners close...
constexpr float kBorderOverhang = 4.f;
// ...and sit this far outside the cell edge.
constexpr float kBorderOutset = 2.f;

// The ends of a border run where the picture goes on beyond it on the outer side (a concave corner):
// there the bar must stop short instead of reaching into the picture.
struct RunEnds {
    bool start = false; // the end at `from`
    bool end = false;   // the end at `to`
};

// `from` is the low-y end of a vertical run and the low-x end of a horizontal one. A vertical run
// tests only the cell diagonally outside each end; a horizontal run also tests the next cell in
// its own row. For an up run from (2, 5) to (4, 5), the start looks at (1, 5) and (1, 6), the end
// at (5, 5) and (5, 6).
RunEnds concaveEnds(const LevelData& level, const ILine& line) {
    const IVec2 f = line.from, t = line.to;
    auto cell = [&level](int x, int y) { return level.contains({x, y}); };
    switch (line.dir) {
    case kDirLeft:
        return {cell(f.x - 1, f.y - 1), cell(t.x - 1, t.y + 1)};
    case kDirRight:
        return {cell(f.x + 1, f.y - 1), cell(t.x + 1, t.y + 1)};
    case kDirUp:
        return {cell(f.x - 1, f.y) || cell(f.x - 1, f.y + 1), cell(t.x + 1, t.y) || cell(t.x + 1, t.y + 1)};
    case kDirDown:
        return {cell(f.x - 1, f.y) || cell(f.x - 1, f.y - 1), cell(t.x + 1, t.y) || cell(t.x + 1, t.y - 1)};
    }
    return {};
}

} // namespace

LevelThumb* LevelThumb::create(LevelData* level, eng::Size size, float borderWidth, bool alwaysColoured) {
    auto* thumb = new LevelThumb();
    if (!thumb->init(level, size, borderWidth, alwaysColoured)) {
        thumb->release();
        return nullptr;
    }
    thumb->autorelease();
    return thumb;
}

bool LevelThumb::init(LevelData* level, eng::Size size, float borderWidth, bool alwaysColoured) {
    if (!level || !level->data || !Node::init())
        return false;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    level_ = level;
    coloured_ = alwaysColoured || level->isFinished();
    geometry_ = ThumbGeometry::fit(size, level->getBounds());
    const std::vector<ILine> lines = level->getBorder();
    size_t bottomLines = 0;
    for (const ILine& line : lines)
        bottomLines += line.dir == kDirDown;
    // Room for a brick per block, a bar per run and a shadow per down run: 50 blocks and 12 runs,
    // 3 of them down, ask for 65.
    batch_ =
        eng::SpriteBatchNode::create(kSheet, size_t(level->getBlockCount()) + lines.size() + bottomLines);
    if (!batch_)
        return false;
    addChild(batch_.get());
    drawBlocks();
    drawOutline(lines, borderWidth);
    return true;
}

// coloured_ is settled in init, so a level finished later does not recolour a thumbnail already
// made.
const std::string& LevelThumb::cellFrameName(int color) const {
    return coloured_ ? getColorRes(color) : getGrayColorRes(color);
}

void LevelThumb::drawBlocks() {
    for (const ShapeData& shape : level_->getShapes()) {
        for (const BlockData& block : shape.blocks) {
            // Frame 0 decides which cells exist: a block without a valid colour there gets no
            // sprite, so later frames cannot show it either.
            if (block.colors.empty() || block.colors[0] > kMaxColorIndex)
                continue;
            eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(cellFrameName(block.colors[0]));
            if (!sprite)
                continue;
            sprite->setScale(geometry_.scale);
            sprite->setPosition(geometry_.cellPosition(shape.offset + block.position()));
            batch_->addSpriteChild(sprite);
            // Both lists must grow together, since showFrame pairs them by index. The block
            // pointers reach into the level's shapes and hold only while those stay in place.
            cellSprites_.push_back(sprite);
            cellBlocks_.push_back(&block);
        }
    }
}

void LevelThumb::drawOutline(const std::vector<ILine>& lines, float borderWidth) {
    const float e = kGridWidth * geometry_.scale;
    for (const ILine& line : lines) {
        const bool vertical = line.dir == kDirLeft || line.dir == kDirRight;
        const RunEnds concave = concaveEnds(*level_, line);
        // The run's middle, on the cell edge of its side.
        eng::Vec2 middle = geometry_.cellPosition(line.from).lerp(geometry_.cellPosition(line.to), 0.5f);
        const eng::Vec2 outward = eng::Vec2(getMoveOffset(line.dir).x, getMoveOffset(line.dir).y);
        middle += outward * (e / 2);
        // Along the run, from `from` towards `to`.
        const eng::Vec2 along = vertical ? eng::Vec2(0.f, 1.f) : eng::Vec2(1.f, 0.f);

        // With cells 20 wide, a run of length 3 gives a bar of 68, reaching 4 past each end. A
        // concave start cuts it to 64 and moves the centre 2 along, so that end is flush with the
        // cell while the other still reaches 4.
        float length = e * float(line.length()) + 2 * kBorderOverhang;
        eng::Vec2 centre = middle + outward * kBorderOutset;
        if (concave.start) {
            length -= kBorderOverhang;
            centre += along * (kBorderOverhang / 2);
        }
        if (concave.end) {
            length -= kBorderOverhang;
            centre -= along * (kBorderOverhang / 2);
        }
        if (auto* bar = eng::Sprite::createWithSpriteFrameName("stage/border.png")) {
            // The length goes on the sprite's own x axis, so the same scale serves vertical runs
            // once the bar is turned.
            bar->setScale(length / kBorderSpriteLength, kBorderThicknessScale);
            if (vertical)
                bar->setRotation(90.f);
            bar->setPosition(centre);
            batch_->addSpriteChild(bar);
        }
        if (line.dir != kDirDown || borderWidth <= 0.f)
            continue;
        if (auto* shadow = eng::Sprite::createWithSpriteFrameName("stage/shadow.png")) {
            shadow->setScale(e * float(line.length()) / kBorderSpriteLength,
                             borderWidth / kShadowSpriteHeight);
            // Measured from the cell edge, not from the outset bar: the shadow's top touches the
            // bricks, and order -1 puts it behind them.
            shadow->setPosition(middle - eng::Vec2(0.f, borderWidth / 2));
            batch_->addSpriteChild(shadow, -1);
        }
    }
}

void LevelThumb::startAnimating() {
    // A second call while running neither restarts the picture nor adds another timer.
    if (animating_)
        return;
    frameCount_ = level_->getFrameCount();
    // A thumbnail stopped part way through starts again from the first frame.
    showFrame(0);
    if (frameCount_ < 2)
        return;
    animating_ = true;
    schedule([this](float) { updateAnimationFrame(); }, level_->getSpeed(), "a");
}

void LevelThumb::stopAnimating() {
    animating_ = false;
    unschedule("a");
}

void LevelThumb::updateAnimationFrame() {
    // The timer runs only with two or more frames, so the remainder never divides by zero; three
    // frames go 0, 1, 2, 0.
    showFrame((frame_ + 1) % frameCount_);
}

void LevelThumb::showFrame(int frame) {
    frame_ = frame;
    for (size_t i = 0; i < cellSprites_.size(); ++i) {
        const std::vector<uint8_t>& colors = cellBlocks_[i]->colors;
        if (size_t(frame) < colors.size() && colors[size_t(frame)] <= kMaxColorIndex)
            cellSprites_[i]->setSpriteFrame(cellFrameName(colors[size_t(frame)]));
    }
}

} // namespace game
