#pragma once

#include "tools/levelc/Diagnostics.h"
#include "tools/levelc/PictureSource.h"
#include "tools/levelc/SourceReader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace levelc {

// Symbol -> palette colour (1..20) of a level's picture grids.
using ColorLegend = std::map<char, int>;

// One level as its source file gives it: header keys, one picture grid per frame, and either a piece
// count for the automatic cutter or a hand-drawn piece map. Reading checks everything that needs only
// the file: keys, colours, symbols, sizes, that all frames share one silhouette and that a map covers
// exactly the picture.
struct LevelSource : PictureSource {
    static constexpr int kBoardWidth = 16;
    static constexpr int kBoardHeight = 18;

    std::string name;
    int pieceCount = 0; // 0 when the pieces come from the map
    int piecesLine = 0;
    ColorLegend legend;
    std::optional<SourceGrid> map;
    // The colour of grid cell (column, row) in a frame; 0 for an empty cell.
    int colorAt(int frame, int column, int row) const;

    // Reads `text` (the content of `file`); false with the reasons in `diagnostics` when it is refused.
    static bool read(const std::string& file, const std::string& text, LevelSource& out,
                     Diagnostics& diagnostics);
};

// The symbols every level can use without declaring them, one per palette colour.
const ColorLegend& defaultColorLegend();

} // namespace levelc
