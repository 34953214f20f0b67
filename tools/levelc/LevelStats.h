#pragma once

#include "game/model/LevelDataInternal.h"

#include <string>
#include <vector>

namespace levelc {

struct CompiledLevel;
struct CompiledBig;
class Font;

// The figures by which a level's difficulty and liveliness are judged.
struct LevelStats {
    // An animation reads as motion only when at least this share of the cells changes between frames.
    static constexpr double kMinChangedShare = 0.15;

    int pieces = 0;
    int cells = 0;
    int frames = 1;
    int changedCells = 0; // cells whose drawn colour is not the same in every frame
    int sameShapePieces = 0; // pieces whose outline another piece repeats (told apart only by colour)
    int lookAlikePieces = 0; // mostly one colour (three quarters of the cells) that another such piece shares
    int edgeCells = 0; // cells on the picture's outline (next to an empty or off-picture cell)

    static LevelStats of(const game::LevelDataInternal& picture);

    double changedShare() const { return cells == 0 ? 0.0 : double(changedCells) / cells; }
    int changedPercent() const { return int(changedShare() * 100.0); } // rounded down
    bool animated() const { return frames > 1; }
    bool movesVisibly() const { return !animated() || changedShare() >= kMinChangedShare; }
};

// A table of every level in display order: position, section, id, name and the figures above, each
// section headed by its name where `sectionNames` gives one.
std::string levelReport(const std::vector<CompiledLevel>& levels, int sectionSize,
                        const std::vector<std::string>& sectionNames = {});

// A table of every big puzzle: size, frames, changed-cell share, and each slice's cells and small slices.
std::string bigPuzzleReport(const std::vector<CompiledBig>& bigPuzzles);

// A bar chart of pieces and a line of cells by level position, sections banded, as a PNG.
bool drawLevelChart(const std::vector<CompiledLevel>& levels, int sectionSize, const std::string& fontPath,
                    const std::string& path, std::string& error);

} // namespace levelc
