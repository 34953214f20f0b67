/*
 * Turns a piece's data into cell sprites and keeps them in step with the level's animation. init()
 * sizes the shape, then adds one cell per block in data order, so a block's index also finds its
 * sprite and its opacity flag. showFrame() relies on that shared order when it changes colours,
 * and isInContainer() tests the piece's present position against a level.
 */
#include "game/play/Shape.h"

#include "game/library/LevelData.h"
#include "game/play/GameScene.h"
#include "game/ui/CellSprites.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

#include <algorithm>

namespace game {
namespace {

// Whether every colour the block shows over the animation is an opaque frame. A colour past the palette
// leaves the cell's frame as it was, so it changes nothing.
bool showsOnlyOpaqueFrames(const BlockData& block) {
    auto& frames = eng::SpriteFrameCache::getInstance();
    for (size_t i = 0; i < block.colors.size(); ++i) {
        const int color = block.colorAt(int(i));
        if (color > kMaxColorIndex)
            continue;
        const eng::SpriteFrame* frame = frames.getSpriteFrameByName(getColorRes(color));
        if (!frame || !frame->isOpaque())
            return false;
    }
    return true;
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
    if (!data)
        return false;
    // The size is the largest coordinate plus one: blocks with x from 0 to 2 give a width of 3.
    int maxX = 0, maxY = 0;
    for (const BlockData& block : data->blocks) {
        maxX = std::max(maxX, int(block.x));
        maxY = std::max(maxY, int(block.y));
    }
    if (!initShape(maxX + 1, maxY + 1, data->offset))
        return false;
    // Must be set before the loop, since createCellSprite() reads the block through data_.
    data_ = data;
    for (size_t i = 0; i < data->blocks.size(); ++i) {
        const BlockData& block = data->blocks[i];
        if (block.colors.empty() || block.colorAt(0) > kMaxColorIndex)
            eng::logWarning("WARNING: invalid color at (%d, %d)", int(block.x) + data->offset.x,
                            int(block.y) + data->offset.y);
        addCell(block.position(), createCellSprite(i));
        // A flag is stored for each block, even one without a sprite, which counts as not opaque.
        // Skipping such blocks would shift the later indexes.
        alwaysOpaque_.push_back(getCellSprites().back() && showsOnlyOpaqueFrames(block));
    }
    return true;
}

bool Shape::isCellAlwaysOpaque(size_t index) const {
    // An index past the end answers false, the same as a cell that can show something through.
    return index < alwaysOpaque_.size() && alwaysOpaque_[index];
}

eng::Sprite* Shape::createCellSprite(size_t index) const {
    const BlockData& block = data_->blocks[index];
    const int color = block.colorAt(0);
    if (block.colors.empty() || color > kMaxColorIndex)
        return nullptr;
    return eng::Sprite::createWithSpriteFrameName(getColorRes(color));
}

void Shape::onSelectionChanged() {
    // A piece that is selected or in the drawer goes back to the first frame.
    if (isSelected() || isInDrawer())
        setAnimationFrame(0, true);
}

void Shape::showFrame(int frame) {
    const std::vector<eng::Sprite*>& sprites = getCellSprites();
    for (size_t i = 0; i < data_->blocks.size(); ++i) {
        const BlockData& block = data_->blocks[i];
        // Blocks with fewer than two colours never change, and a block with an invalid first
        // colour has a null sprite.
        if (block.colors.size() < 2 || !sprites[i])
            continue;
        const int color = block.colorAt(frame);
        if (color <= kMaxColorIndex)
            sprites[i]->setSpriteFrame(getColorRes(color));
    }
}

// True when no cell of the piece lies on an empty cell of the level. A piece at (2, 1) with an
// offset of (1, 0) has (3, 1) tested, and one such miss is enough to fail.
bool Shape::isInContainer(const LevelData* level) const {
    for (IVec2 offset : getOffsets())
        if (level->isEmptyAt(getLocation() + offset))
            return false;
    return true;
}

GameScene* Shape::getGame() const {
    // Null when the puzzle holding the piece is not a GameScene, so callers have to test the
    // result.
    return dynamic_cast<GameScene*>(getPuzzle());
}

} // namespace game
