/*
 * Draws one slice as a set of tinted brick sprites and plays the picture's frames by recolouring
 * those same sprites. init finds one scale for the box, draws the outline and then adds the bricks
 * on top. cells_ and sprites_ are filled in step, so index i means the same cell in both, and
 * showFrame relies on that. The slice and its level are held as plain pointers, so both must
 * outlive the node.
 */
#include "game/big/BigSliceThumb.h"

#include "game/big/BigCells.h"
#include "game/library/BigLevel.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

namespace game {
namespace {

// Room kept around the slice for its outline and shadow, in points of the box.
constexpr float kMargin = 24.f;
constexpr uint32_t kFrameColor = 0xFFC9D4E5;

} // namespace

BigSliceThumb* BigSliceThumb::create(const BigSlice* slice, eng::Size size) {
    auto* thumb = new BigSliceThumb();
    if (!thumb->init(slice, size)) {
        thumb->release();
        return nullptr;
    }
    thumb->autorelease();
    return thumb;
}

bool BigSliceThumb::init(const BigSlice* slice, eng::Size size) {
    // The parent supplies the colours, and the width and height of the bounds are divisors below,
    // so a slice without a parent or pixels is refused before anything is built.
    if (!slice || slice->getPixelCount() == 0 || !slice->getParent() || !Node::init())
        return false;
    slice_ = slice;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    const IRect b = slice->getBounds();
    // The tighter direction sets the scale for both, which keeps the slice's proportions. The
    // margin comes off each side: a box 300 points wide leaves 300 - 48 = 252 points for b.w
    // cells.
    scale_ = std::min((size.width - 2 * kMargin) / (kGridWidth * float(b.w)),
                      (size.height - 2 * kMargin) / (kGridWidth * float(b.h)));
    const float cell = kGridWidth * scale_;
    // The centre of cell (0, 0) such that the slice's bounds sit in the middle of the box.
    const eng::Vec2 origin(size.width / 2 - (float(b.x) + float(b.w) / 2) * cell + cell / 2,
                           size.height / 2 - (float(b.y) + float(b.h) / 2) * cell + cell / 2);
    auto* outline = eng::DrawNode::create();
    // A pale frame, so the slice's edge shows on the dialog's white page.
    slice->drawOutline(outline, origin, scale_, 6.f * scale_ + 2.f, 18.f * scale_ + 4.f,
                       eng::Color4F::fromArgb(kFrameColor), eng::Color4F::fromArgb(0x23000000),
                       eng::Color4F::fromArgb(0), eng::Color4F::fromArgb(0));
    addChild(outline, 0);
    slice->visit([this](IVec2 c) { cells_.push_back(c); });
    // Sorting fixes the order in which the bricks are added, whatever order visit yields.
    std::sort(cells_.begin(), cells_.end());
    for (IVec2 c : cells_) {
        eng::Sprite* sprite = createBigCell(slice->getParent()->getColor(c.x, c.y, 0));
        if (sprite) {
            sprite->setScale(scale_);
            sprite->setPosition(origin + eng::Vec2(float(c.x) * cell, float(c.y) * cell));
            addChild(sprite, 1);
        }
        // Stored even when null, because leaving it out would shift the later sprites against
        // cells_.
        sprites_.push_back(sprite);
    }
    return true;
}

void BigSliceThumb::showFrame(int frame) {
    frame_ = frame;
    const BigLevel* level = slice_->getParent();
    for (size_t i = 0; i < cells_.size(); ++i)
        setBigCellColor(sprites_[i], level->getColor(cells_[i].x, cells_[i].y, frame));
}

void BigSliceThumb::startAnimating() {
    const BigLevel* level = slice_->getParent();
    // A picture with a single frame has nothing to step through, and a second start while the
    // timer runs must not add another.
    if (level->getFrameCount() < 2 || isScheduled("frames"))
        return;
    // The step continues from frame_, so a restart resumes where the last stop left off. The
    // modulo wraps it: four frames run 0, 1, 2, 3, 0.
    schedule([this, level](float) { showFrame((frame_ + 1) % level->getFrameCount()); }, level->getSpeed(),
             "frames");
}

void BigSliceThumb::stopAnimating() {
    unschedule("frames");
}

} // namespace game
