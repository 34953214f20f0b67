/*
 * Draws one cell whose colour can differ per animation frame: setAnimationFrame picks a colour
 * from the list and showColor swaps the sprite's picture if it differs from the one shown.
 * Changing the list does not redraw; the next setAnimationFrame does.
 */
#include "game/editor/Block.h"

#include "engine/render/SpriteFrameCache.h"
#include "game/model/Palette.h"
#include "game/ui/CellSprites.h"

#include <algorithm>

namespace game {

Block* Block::create(uint8_t color) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(getColorRes(color));
    if (!frame || color > kMaxColor)
        return nullptr;
    auto* block = new Block();
    if (!block->initWithFrame(frame)) {
        block->release();
        return nullptr;
    }
    block->autorelease();
    block->colors_ = {color};
    block->shown_ = color;
    return block;
}

void Block::setLocation(IVec2 cell) {
    location_ = cell;
    setPosition(cell.toGL() - getOrigin());
}

void Block::setColors(std::vector<uint8_t> colors) {
    if (colors.empty())
        return;
    colors_ = std::move(colors);
}

void Block::setAnimationFrame(int frame, bool force) {
    if (colors_.size() <= 1 && !force)
        return;
    // Clamped into the list: with colours {3, 7}, frame 5 shows 7 and frame -1 shows 3.
    showColor(colors_[size_t(std::clamp(frame, 0, int(colors_.size()) - 1))]);
}

void Block::insertFrame(int index) {
    // {3, 7} with index 1 becomes {3, 7, 7}; index 2 changes nothing, as later frames show the
    // last colour anyway.
    if (index >= 0 && size_t(index) < colors_.size())
        colors_.insert(colors_.begin() + index, colors_[size_t(index)]);
}

void Block::showColor(uint8_t color) {
    if (color > kMaxColor || color == shown_)
        return;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(getColorRes(color))) {
        setSpriteFrame(frame);
        shown_ = color;
    }
}

} // namespace game
