#pragma once

#include "game/model/AutoCutter.h"
#include "game/model/IVec2.h"

#include <cstdint>
#include <vector>

namespace game {

// One candidate piece: cells of one mask colour that touch, diagonals included.
struct MaskGroup {
    uint8_t mask = 0;
    std::vector<IVec2> cells; // in cell order (row, then column)
};

// Groups the cells of a mask map (cell -> mask colour, as the editor and the automatic cutter make them)
// into pieces: the 8-connected components of each mask colour. Groups come out ordered by their first
// cell, so the result does not depend on the map's iteration order.
std::vector<MaskGroup> groupMasks(const PieceMap& masks);

} // namespace game
