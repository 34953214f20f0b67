/*
 * Looks up a piece's blocks and moves them to a local origin. isEmpty takes absolute positions and
 * subtracts the offset, while getBounds leaves the offset out.
 */
#include "game/model/ShapeData.h"

#include <algorithm>

namespace game {

uint8_t BlockData::colorAt(int frame) const {
    if (colors.empty())
        return 0;
    // With colours {3, 7}, frame 5 and frame -1 both give 7.
    return frame >= 0 && size_t(frame) < colors.size() ? colors[size_t(frame)] : colors.back();
}

bool ShapeData::isEmpty(IVec2 p) const {
    IVec2 local = p - offset;
    return std::none_of(blocks.begin(), blocks.end(),
                        [&](const BlockData& b) { return b.position() == local; });
}

void ShapeData::normalize() {
    if (offset != IVec2())
        return;
    int minX = 255, minY = 255;
    for (const BlockData& b : blocks) {
        minX = std::min(minX, int(b.x));
        minY = std::min(minY, int(b.y));
    }
    for (BlockData& b : blocks) {
        // Blocks at x = 5 and 7 become 0 and 2 with an offset of 5, so block plus offset still
        // gives the absolute position.
        b.x = int8_t(b.x - minX);
        b.y = int8_t(b.y - minY);
    }
    offset = IVec2(minX, minY);
}

IRect ShapeData::getBounds() const {
    int minX = 255, minY = 255, maxX = 0, maxY = 0;
    for (const BlockData& b : blocks) {
        minX = std::min(minX, int(b.x));
        minY = std::min(minY, int(b.y));
        maxX = std::max(maxX, int(b.x));
        maxY = std::max(maxY, int(b.y));
    }
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

} // namespace game
