/*
 * Draws a small, optionally animated picture of a level from an outline node and a batch of cell
 * sprites. setData requests the level's data, and drawThumb runs when that load succeeds.
 * drawThumb fits the geometry, places the sprites for frame 0 and, for two or more frames, starts
 * a timer that swaps sprite frames through applyFrame. Sprites are reused from one level to the
 * next.
 */
#include "game/play/LevelThumb2.h"

#include "game/model/LevelData.h"
#include "game/play/CellSprites.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"

namespace game {
namespace {

constexpr float kLineWidth = 4.f;
constexpr float kShadowDepth = 12.f;
constexpr uint32_t kShadowColor = 0x23000000;

} // namespace

LevelThumb2* LevelThumb2::create(eng::Size size) {
    auto* thumb = new LevelThumb2();
    if (!thumb->init(size)) {
        thumb->release();
        return nullptr;
    }
    thumb->autorelease();
    return thumb;
}

bool LevelThumb2::init(eng::Size size) {
    if (!Node::init())
        return false;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    outline_ = eng::DrawNode::create();
    addChild(outline_.get());
    batch_ = eng::SpriteBatchNode::create("res/v2.png", kInitialCapacity);
    if (!batch_)
        return false;
    addChild(batch_.get());
    return true;
}

void LevelThumb2::setData(LevelData* level) {
    if (level == level_.get())
        return;
    // The old level's timer would otherwise go on stepping frames against the new level before its
    // data is ready.
    unschedule("a");
    level_ = level;
    if (!level)
        return;
    level->loadData([keep = eng::RefPtr<LevelThumb2>(this), asked = eng::RefPtr<LevelData>(level)](bool ok) {
        // Drawn only while the thumbnail is still in use elsewhere and still shows that level.
        if (ok && keep->referenceCount() > 1 && keep->level_ == asked)
            keep->drawThumb();
    });
}

void LevelThumb2::drawThumb() {
    geometry_ = ThumbGeometry::fit(getContentSize(), level_->getBounds());
    outline_->clear();
    const eng::Color4F white(1.f, 1.f, 1.f, 1.f), clear(0.f, 0.f, 0.f, 0.f);
    level_->drawOutline(outline_.get(), geometry_.origin, geometry_.scale, kLineWidth, kShadowDepth, white,
                        eng::Color4F::fromArgb(kShadowColor), clear, clear);
    frameCount_ = level_->getFrameCount();
    frame_ = 0;
    applyFrame(0, true);
    if (frameCount_ >= 2)
        schedule(
            [this](float) {
                // Wraps round: with 3 frames, frame 2 is followed by (2 + 1) % 3 = 0.
                frame_ = (frame_ + 1) % frameCount_;
                applyFrame(frame_, false);
            },
            level_->getSpeed(), "a");
}

// With place set, sprites are created, scaled and positioned; without it only their images change.
// Animation thus relies on visit giving the cells in the same order for each frame, as sprite i
// keeps its cell from frame 0.
void LevelThumb2::applyFrame(int frame, bool place) {
    const auto& children = batch_->getChildren();
    size_t i = 0;
    level_->visit(frame, [&](IVec2 cell, int color) {
        eng::Sprite* sprite = i < children.size() ? static_cast<eng::Sprite*>(children[i].get()) : nullptr;
        if (!sprite) {
            if (!place)
                return;
            sprite = eng::Sprite::createWithSpriteFrameName(getColorRes(color));
            if (!sprite)
                return;
            batch_->addSpriteChild(sprite);
        } else {
            sprite->setSpriteFrame(getColorRes(color));
        }
        if (place) {
            sprite->setVisible(true);
            sprite->setScale(geometry_.scale);
            sprite->setPosition(geometry_.cellPosition(cell));
        }
        ++i;
    });
    // Hides leftovers from a bigger level: with 40 sprites and 25 cells, 25 to 39 go dark but stay
    // for reuse.
    if (place)
        for (size_t j = i; j < children.size(); ++j)
            children[j]->setVisible(false);
}

} // namespace game
