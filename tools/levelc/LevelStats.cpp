/*
 * Measures finished levels and presents the figures as text tables and a PNG chart. LevelStats::of
 * does the measuring in one pass over a picture's blocks, followed by comparisons between pieces;
 * levelReport and drawLevelChart call it afresh for each level and keep nothing between calls. Big
 * puzzles take another path: bigPuzzleReport counts straight from their packaged JSON, so its
 * figures describe what that object holds.
 */
#include "tools/levelc/LevelStats.h"

#include "tools/levelc/LevelCompiler.h"
#include "tools/levelc/SheetImage.h"

#include "game/model/Palette.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace levelc {

namespace {

// A piece's cells moved to its lower-left corner, sorted: equal for pieces of one outline.
std::vector<game::IVec2> outlineOf(const game::ShapeData& shape) {
    // Cells (3,5), (4,5), (3,6) become (0,0), (1,0), (0,1). Only the position is removed: a turned
    // or mirrored piece keeps a different outline.
    std::vector<game::IVec2> cells;
    for (const game::BlockData& block : shape.blocks)
        cells.push_back(block.position() + shape.offset);
    int minX = 127;
    int minY = 127;
    for (game::IVec2 c : cells) {
        minX = std::min(minX, int(c.x));
        minY = std::min(minY, int(c.y));
    }
    for (game::IVec2& c : cells)
        c = {c.x - minX, c.y - minY};
    std::sort(cells.begin(), cells.end());
    return cells;
}

} // namespace

LevelStats LevelStats::of(const game::LevelDataInternal& picture) {
    LevelStats stats;
    stats.pieces = int(picture.shapes.size());
    // A picture that reports no frames counts as one still frame, so animated() is false for it.
    stats.frames = std::max(1, picture.getFrameCount());
    std::set<game::IVec2> cells;
    std::vector<std::vector<game::IVec2>> outlines;
    for (const game::ShapeData& shape : picture.shapes) {
        outlines.push_back(outlineOf(shape));
        for (const game::BlockData& block : shape.blocks) {
            cells.insert(block.position() + shape.offset);
            ++stats.cells;
            // Comparing with frame 0 is enough: a cell that equals it in all later frames never
            // changes. Drawn colours are compared instead of palette indexes, so two indexes that
            // draw the same are no change. The break counts a cell once however often it changes,
            // and a block with fewer than two colours skips the loop.
            for (size_t f = 1; f < block.colors.size(); ++f) {
                if (game::getDrawColorArgb(block.colors[f]) != game::getDrawColorArgb(block.colors[0])) {
                    ++stats.changedCells;
                    break;
                }
            }
        }
    }
    // Each piece's main drawn colour in the first frame, or 0 when no colour fills three quarters of it.
    std::vector<uint32_t> mainColors;
    for (const game::ShapeData& shape : picture.shapes) {
        std::map<uint32_t, int> counts;
        for (const game::BlockData& block : shape.blocks)
            ++counts[game::getDrawColorArgb(block.colors.empty() ? 0 : block.colors[0])];
        uint32_t main = 0;
        // Integer form of count / size >= 3/4: a piece of 8 cells needs 6 of one colour, and one
        // of 7 also needs 6. Two colours cannot both reach three quarters, so the order of the map
        // does not matter.
        for (const auto& [color, count] : counts)
            if (count * 4 >= int(shape.blocks.size()) * 3)
                main = color;
        mainColors.push_back(main);
    }
    // Counts pieces and not pairs: three pieces sharing a main colour add 3, as the break ends the
    // search at the first match. The test for 0 keeps pieces without a main colour from matching
    // one another.
    for (size_t i = 0; i < mainColors.size(); ++i)
        for (size_t j = 0; j < mainColors.size(); ++j)
            if (i != j && mainColors[i] != 0 && mainColors[i] == mainColors[j]) {
                ++stats.lookAlikePieces;
                break;
            }
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = 0; j < outlines.size(); ++j)
            if (i != j && outlines[i] == outlines[j]) {
                ++stats.sameShapePieces;
                break;
            }
    // Only the four side neighbours count, not diagonals. In a full 3 x 3 square the 8 outer cells
    // are edge cells and the centre is not.
    for (game::IVec2 c : cells) {
        const game::IVec2 neighbours[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
        if (std::any_of(std::begin(neighbours), std::end(neighbours),
                        [&](game::IVec2 n) { return !cells.count(n); }))
            ++stats.edgeCells;
    }
    return stats;
}

// Each level's picture must be set and sectionSize must be above zero, as it divides the position.
// With 6 levels a section, index 6 is printed as position 7 in section 2, and that section's
// heading, if named, comes just before it.
std::string levelReport(const std::vector<CompiledLevel>& levels, int sectionSize,
                        const std::vector<std::string>& sectionNames) {
    std::string out =
        "  # sec    id  name                       pieces cells frames changed look-alike same-shape edge\n";
    char line[160];
    for (size_t i = 0; i < levels.size(); ++i) {
        const size_t section = i / size_t(sectionSize);
        if (i % size_t(sectionSize) == 0 && section < sectionNames.size() && !sectionNames[section].empty())
            out += "    section " + std::to_string(section + 1) + ": " + sectionNames[section] + "\n";
        const LevelStats s = LevelStats::of(*levels[i].picture);
        const std::string changed = s.animated() ? std::to_string(s.changedPercent()) + " %" : "-";
        // The name is padded and cut to 26 bytes so that a long one cannot push the later columns
        // aside.
        std::snprintf(line, sizeof line, "%3zu %3zu %5d  %-26.26s %6d %5d %6d %7s %10d %10d %4d%s\n", i + 1,
                      i / size_t(sectionSize) + 1, levels[i].source.id, levels[i].source.name.c_str(), s.pieces,
                      s.cells, s.frames, changed.c_str(), s.lookAlikePieces, s.sameShapePieces, s.edgeCells,
                      s.movesVisibly() ? "" : "  (still-looking)");
        out += line;
    }
    return out;
}

// The keys read here must exist, since operator[] on a const JSON object does not add a missing
// one.
std::string bigPuzzleReport(const std::vector<CompiledBig>& bigPuzzles) {
    std::string out;
    char line[200];
    for (const CompiledBig& big : bigPuzzles) {
        const nlohmann::json& o = big.object;
        const int w = o["w"];
        const int h = o["h"];
        const int frames = o["frames"];
        const std::vector<uint8_t> bitmap = o["bitmap"];
        int cells = 0;
        int changed = 0;
        // The bitmap holds the frames one after another, each w * h values: with 10 x 8 cells,
        // cell 5 of frame 1 is at 1 * 80 + 5 = 85. A zero in frame 0 marks an empty cell. Unlike
        // in LevelStats::of, the stored values themselves are compared.
        for (int i = 0; i < w * h; ++i) {
            if (bitmap[size_t(i)] == 0)
                continue;
            ++cells;
            for (int f = 1; f < frames; ++f) {
                if (bitmap[size_t(f * w * h + i)] != bitmap[size_t(i)]) {
                    ++changed;
                    break;
                }
            }
        }
        // The temporary string behind c_str() lives until the whole call ends, so the pointer
        // stays valid while it is printed. Taking at least 1 as the divisor covers a bitmap
        // without filled cells.
        std::snprintf(line, sizeof line, "big %d  %d x %d, %d cells, %d frames, %s changing\n", big.source.id, w,
                      h, cells, frames,
                      frames > 1 ? (std::to_string(changed * 100 / std::max(cells, 1)) + " %").c_str() : "none");
        out += line;
        int number = 0;
        for (const nlohmann::json& slice : o["slices"]) {
            size_t sliceCells = 0;
            size_t smallest = 1000;
            for (const nlohmann::json& small : slice["slices"]) {
                // A small slice is a flat array with two numbers for each cell.
                sliceCells += small.size() / 2;
                smallest = std::min(smallest, small.size() / 2);
            }
            std::snprintf(line, sizeof line, "    slice %d: %zu cells in %zu small slices (smallest %zu)\n",
                          ++number, sliceCells, slice["slices"].size(), smallest);
            out += line;
        }
    }
    return out;
}

bool drawLevelChart(const std::vector<CompiledLevel>& levels, int sectionSize, const std::string& fontPath,
                    const std::string& path, std::string& error) {
    constexpr uint32_t kInk = 0x333333;
    constexpr uint32_t kSecondaryInk = 0x8B9FBE;
    constexpr uint32_t kBand = 0xEEF3FA;
    constexpr uint32_t kPiecesColor = 0x30AAFF;
    constexpr uint32_t kCellsColor = 0xF0598C;
    constexpr uint32_t kGrid = 0xD5E1F3;
    constexpr int kLeft = 56, kRight = 56, kTop = 44, kBottom = 44, kBar = 10, kPlotHeight = 240;
    // Both scales fill the same 240 pixels, so one piece is 10 pixels high and 12 cells take the
    // same height. Larger values are clamped to the top.
    constexpr int kMaxPieces = 24, kMaxCells = 288;
    Font font(fontPath);
    if (!font.ok()) {
        error = "cannot load the font " + fontPath;
        return false;
    }
    const int count = int(levels.size());
    // With no levels the plot is still one bar wide, which gives the image a valid size.
    const int plotWidth = std::max(1, count) * kBar;
    Image image(kLeft + plotWidth + kRight, kTop + kPlotHeight + kBottom);
    const int base = kTop + kPlotHeight;
    // Bands are painted first because later drawing covers them; grid lines, bars and the cell
    // line follow.
    for (int s = 0; s * sectionSize < count; ++s) {
        const int x = kLeft + s * sectionSize * kBar;
        if (s % 2 == 0)
            image.fill(x, kTop, sectionSize * kBar, kPlotHeight, kBand);
        font.draw(image, x + 2, base + 16, std::to_string(s + 1), 11, kSecondaryInk, sectionSize * kBar);
    }
    // Each grid line serves both scales: at 6 pieces it lies 60 pixels above the base and its
    // right label reads 6 * 288 / 24 = 72 cells.
    for (int p = 0; p <= kMaxPieces; p += 6) {
        const int y = base - p * kPlotHeight / kMaxPieces;
        image.fill(kLeft, y, plotWidth, 1, kGrid);
        font.draw(image, kLeft - 22, y + 4, std::to_string(p), 11, kPiecesColor, 20);
        font.draw(image, kLeft + plotWidth + 6, y + 4, std::to_string(p * kMaxCells / kMaxPieces), 11,
                  kCellsColor, 40);
    }
    int lastX = -1, lastY = -1;
    for (int i = 0; i < count; ++i) {
        const LevelStats s = LevelStats::of(*levels[size_t(i)].picture);
        // Multiplying before the integer division keeps the precision: 11 pieces give 110 pixels,
        // whereas 11 / 24 would be 0.
        const int h = std::min(s.pieces, kMaxPieces) * kPlotHeight / kMaxPieces;
        image.fill(kLeft + i * kBar + 2, base - h, kBar - 4, h, kPiecesColor);
        const int x = kLeft + i * kBar + kBar / 2;
        const int y = base - std::min(s.cells, kMaxCells) * kPlotHeight / kMaxCells;
        // The first level has no point before it, so no segment is drawn. A segment is drawn after
        // the bar it ends on, which keeps the line above the bars.
        if (lastX >= 0)
            image.line(lastX, lastY, x, y, kCellsColor, 2);
        image.fill(x - 2, y - 2, 5, 5, kCellsColor);
        lastX = x;
        lastY = y;
    }
    font.draw(image, kLeft, 28, "Pieces (bars, left scale) and cells (line, right scale) by level", 14, kInk,
              plotWidth);
    font.draw(image, kLeft, base + 34, "section", 11, kSecondaryInk, 80);
    return image.writePng(path, error);
}

} // namespace levelc
