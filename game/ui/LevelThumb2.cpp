#include "game/ui/LevelThumb2.h"

#include "game/library/LevelData.h"
#include "game/ui/CellSprites.h"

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
    unschedule("a");
    level_ = level;
    // Until the new picture is there the thumbnail shows nothing rather than the level it showed before;
    // an attached picture is drawn again at once, in the same frame.
    clearDrawing();
    if (!level)
        return;
    level->loadData([keep = eng::RefPtr<LevelThumb2>(this), asked = eng::RefPtr<LevelData>(level)](bool ok) {
        // Drawn only while the thumbnail is still in use elsewhere and still shows that level.
        if (ok && keep->referenceCount() > 1 && keep->level_ == asked)
            keep->drawThumb();
    });
}

void LevelThumb2::clearDrawing() {
    outline_->clear();
    for (const auto& child : batch_->getChildren())
        child->setVisible(false);
    cells_.clear();
    frameCount_ = 0;
    frame_ = 0;
}

void LevelThumb2::drawThumb() {
    geometry_ = ThumbGeometry::fit(getContentSize(), level_->getBounds());
    outline_->clear();
    const eng::Color4F white(1.f, 1.f, 1.f, 1.f), clear(0.f, 0.f, 0.f, 0.f);
    level_->drawOutline(outline_.get(), geometry_.origin, geometry_.scale, kLineWidth, kShadowDepth, white,
                        eng::Color4F::fromArgb(kShadowColor), clear, clear);
    frameCount_ = level_->getFrameCount();
    frame_ = 0;
    placeCells();
    if (frameCount_ >= 2)
        schedule(
            [this](float) {
                frame_ = (frame_ + 1) % frameCount_;
                recolour(frame_);
            },
            level_->getSpeed(), "a");
}

void LevelThumb2::placeCells() {
    const auto& children = batch_->getChildren();
    cells_.clear();
    level_->visit(0, [&](IVec2 cell, int color) {
        const size_t i = cells_.size();
        eng::Sprite* sprite = nullptr;
        if (i < children.size()) {
            sprite = static_cast<eng::Sprite*>(children[i].get());
            sprite->setSpriteFrame(getColorRes(color));
            sprite->setVisible(true);
        } else if ((sprite = eng::Sprite::createWithSpriteFrameName(getColorRes(color)))) {
            batch_->addSpriteChild(sprite);
        } else {
            return;
        }
        sprite->setScale(geometry_.scale);
        sprite->setPosition(geometry_.cellPosition(cell));
        cells_.push_back(cell);
    });
    for (size_t j = cells_.size(); j < children.size(); ++j)
        children[j]->setVisible(false);
}

void LevelThumb2::recolour(int frame) {
    // A frame's walk visits the cells in the order of frame 0's but skips those without a valid colour
    // in it, so each visited cell is looked up from where the previous one was found: a cell skipped in
    // one frame keeps its colour instead of shifting every later colour onto the wrong sprite.
    const auto& children = batch_->getChildren();
    size_t next = 0;
    level_->visit(frame, [&](IVec2 cell, int color) {
        for (size_t i = next; i < cells_.size(); ++i) {
            if (cells_[i] == cell) {
                static_cast<eng::Sprite*>(children[i].get())->setSpriteFrame(getColorRes(color));
                next = i + 1;
                return;
            }
        }
    });
}

} // namespace game
