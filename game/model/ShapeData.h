#pragma once

#include "game/model/IVec2.h"

#include <cstdint>
#include <vector>

namespace game {

// One cell of a piece: its position (relative to the piece's offset) and one colour per frame.
struct BlockData {
    int8_t x = 0;
    int8_t y = 0;
    std::vector<uint8_t> colors; // frame 0, 1, ...; one entry is a still cell

    IVec2 position() const { return {x, y}; }
    // The colour in a frame; a cell with fewer colours holds its last one. 0 for a cell without colours.
    uint8_t colorAt(int frame) const;
};

// One piece: cells stored relative to `offset`, the absolute lower-left corner of its bounds.
struct ShapeData {
    std::vector<BlockData> blocks;
    IVec2 offset;

    // True when no block sits at absolute position p.
    bool isEmpty(IVec2 p) const;
    // Moves the blocks so that their smallest x and y are 0 and keeps what was removed as `offset`.
    // A piece whose offset is already set is left alone; a piece without blocks gets offset (-1, -1).
    void normalize();
    // Bounds of the blocks in piece-relative coordinates.
    IRect getBounds() const;
};

} // namespace game
