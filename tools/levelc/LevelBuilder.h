#pragma once

#include "tools/levelc/Diagnostics.h"
#include "tools/levelc/LevelSource.h"
#include "tools/levelc/PieceCutter.h"

#include "engine/base/RefPtr.h"
#include "game/model/IVec2.h"
#include "game/model/LevelDataInternal.h"

#include <string>
#include <vector>

namespace levelc {

// Turns a level source into the game's picture record: the grids placed in the middle of the board, the
// pieces from the map or from the cutter, each cell with its colour in every frame.
class LevelBuilder {
public:
    static constexpr int kMinPieces = 3;

    // The picture; null with the reasons in `diagnostics` when the level is refused.
    static eng::RefPtr<game::LevelDataInternal> build(const LevelSource& level, Diagnostics& diagnostics);

    // The board cell of the picture's lower-left corner: a w x h picture sits in the middle of the board.
    static game::IVec2 placement(int width, int height);
    // The board cell of grid cell (column, row) of a level, row 0 being the top row.
    static game::IVec2 boardCell(const LevelSource& level, int column, int row);
};

// What is wrong with a finished picture by the rules every packaged level keeps: colours 1..20, cells on
// the 16 x 18 board, pieces disjoint, at most 8 rows each, at least three. Empty when nothing is.
std::vector<std::string> checkPicture(const game::LevelDataInternal& picture);

} // namespace levelc
