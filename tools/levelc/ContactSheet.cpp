/*
 * Paints compiled levels and big puzzles as outlined, coloured cells and writes them to a PNG.
 * Both entry points load the font first, compute the size of the whole image from the puzzles,
 * create it once, and then paint in a second pass whose steps must match that size. Each level or
 * big puzzle frame is first reduced to two maps, cell to colour and cell to owning group, which
 * drawCells turns into filled squares with borders between groups. Levels are read from their
 * built picture and big puzzles from their built JSON object, not from the source grids.
 */
#include "tools/levelc/ContactSheet.h"

#include "tools/levelc/LevelCompiler.h"
#include "tools/levelc/SheetImage.h"

#include "tools/levelc/LevelStats.h"

#include "game/model/Palette.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace levelc {

namespace {

constexpr uint32_t kBoard = 0xD1DEF2;
constexpr uint32_t kInk = 0x333333;
constexpr uint32_t kSecondaryInk = 0x8B9FBE;
constexpr uint32_t kPieceEdge = 0x202020;
constexpr uint32_t kSliceEdge = 0xE02020;
constexpr int kLevelCell = 8;
constexpr int kBigCell = 5;
constexpr int kMargin = 20;
constexpr int kGap = 16;
constexpr int kLabelHeight = 40;
constexpr int kSectionLabelWidth = 90;

uint32_t rgbOf(uint32_t argb) {
    // Drops the alpha byte, since the sheet's own colours are plain RGB: 0xFF112233 becomes
    // 0x112233.
    return argb & 0xFFFFFF;
}

// Draws cells at `cell` pixels each with an edge wherever the neighbour belongs to another group.
// `owner` maps a cell (x, y up) to its group; `edges` gives the edge colour per pair of groups.
template <typename EdgeColor>
void drawCells(Image& image, int left, int top, int rows, int cell,
               const std::map<game::IVec2, uint32_t>& colors, const std::map<game::IVec2, int>& owner,
               EdgeColor edgeColor) {
    for (const auto& [c, color] : colors) {
        const int px = left + c.x * cell;
        // Cell y grows upward and image y downward, so rows are mirrored: with 18 rows of 8
        // pixels, y = 0 lands 17 * 8 = 136 pixels below `top` and y = 17 lands at `top` itself.
        const int py = top + (rows - 1 - c.y) * cell;
        image.fill(px, py, cell, cell, color);
        // A coloured cell must have an owner, because at() throws on a missing key. An owned cell
        // without a colour is not painted but still counts as a neighbour.
        const int group = owner.at(c);
        const game::IVec2 neighbours[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y + 1}, {c.x, c.y - 1}};
        for (int side = 0; side < 4; ++side) {
            const auto it = owner.find(neighbours[side]);
            // -1 means that nobody owns the neighbour, so real groups must be numbered from 0 up
            // for the outer border to appear.
            const int other = it == owner.end() ? -1 : it->second;
            if (other == group)
                continue;
            const uint32_t edge = edgeColor(group, other);
            // The edge is a one-pixel strip inside the cell's own square, so painting the
            // neighbour later cannot cover it. A border between two coloured groups is therefore
            // two pixels wide, one from each side.
            if (side == 0)
                image.fill(px, py, 1, cell, edge);
            else if (side == 1)
                image.fill(px + cell - 1, py, 1, cell, edge);
            else if (side == 2)
                image.fill(px, py, cell, 1, edge);
            else
                image.fill(px, py + cell - 1, cell, 1, edge);
        }
    }
}

void drawLevel(Image& image, Font& font, int left, int top, const CompiledLevel& level) {
    const int boardWidth = LevelSource::kBoardWidth * kLevelCell;
    const int boardHeight = LevelSource::kBoardHeight * kLevelCell;
    image.fill(left, top, boardWidth, boardHeight, kBoard);
    std::map<game::IVec2, uint32_t> colors;
    std::map<game::IVec2, int> owner;
    // The picture must not be null; compileLevels keeps only levels that were built.
    const game::LevelDataInternal& picture = *level.picture;
    for (size_t i = 0; i < picture.shapes.size(); ++i) {
        for (const game::BlockData& block : picture.shapes[i].blocks) {
            const game::IVec2 cell = block.position() + picture.shapes[i].offset;
            colors[cell] = rgbOf(game::getDrawColorArgb(block.colorAt(0)));
            owner[cell] = int(i);
        }
    }
    drawCells(image, left, top, LevelSource::kBoardHeight, kLevelCell, colors, owner,
              [](int, int) { return kPieceEdge; });
    const std::string title = std::to_string(level.source.id) + "  " + level.source.name;
    font.draw(image, left, top + boardHeight + 16, title, 13, kInk, boardWidth + kGap - 2);
    const LevelStats stats = LevelStats::of(picture);
    std::string facts = std::to_string(stats.pieces) + " pc, " + std::to_string(stats.cells) + " cells";
    // Only animations get the frame count and the share of changed cells, for example ", 2x 35%".
    if (stats.frames > 1)
        facts += ", " + std::to_string(stats.frames) + "x " + std::to_string(stats.changedPercent()) + "%";
    font.draw(image, left, top + boardHeight + 32, facts, 11, kSecondaryInk, boardWidth);
}

// The colours of a big puzzle's cells in one frame, and which slice and small slice holds each.
struct BigCells {
    std::map<game::IVec2, uint32_t> colors;
    std::map<game::IVec2, int> owner; // slice * 64 + small slice
};

BigCells bigCells(const nlohmann::json& o, int frame) {
    const int w = o["w"];
    const int h = o["h"];
    const std::vector<uint32_t> palette = o["palette"];
    const std::vector<uint8_t> bitmap = o["bitmap"];
    BigCells out;
    // The bitmap holds the frames one after another, each as rows of w cells from the bottom up.
    // With w = 30 and h = 20, cell (4, 2) of frame 1 is entry 600 + 4 + 60 = 664. Value 0 is an
    // empty cell and gets no colour.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int k = bitmap[size_t(frame) * w * h + size_t(x + w * y)])
                out.colors[{x, y}] = rgbOf(palette[size_t(k - 1)]);
    // Ownership comes from the slices and is the same for every frame, so a cell coloured in any
    // frame must belong to a slice, or drawCells throws.
    int slice = 0;
    for (const nlohmann::json& s : o["slices"]) {
        int small = 0;
        for (const nlohmann::json& cells : s["slices"]) {
            // The cells are a flat list x, y, x, y, and so on. Small slice 5 of slice 2 is stored
            // as 2 * 64 + 5 = 133, and 133 / 64 gives slice 2 back; this holds only while a slice
            // has at most 64 small slices.
            for (size_t i = 0; i + 1 < cells.size(); i += 2)
                out.owner[{int(cells[i]), int(cells[i + 1])}] = slice * 64 + small;
            ++small;
        }
        ++slice;
    }
    return out;
}

void drawBig(Image& image, Font& font, int left, int top, const CompiledBig& big) {
    const nlohmann::json& o = big.object;
    const int w = o["w"];
    const int h = o["h"];
    const int slice = int(o["slices"].size());
    const BigCells cells = bigCells(o, 0);
    image.fill(left, top, w * kBigCell, h * kBigCell, kBoard);
    // The test for b < 0 has to be there: -1 / 64 is 0 in C++, so the outer border of slice 0
    // would otherwise pass for an edge between its own small slices.
    drawCells(image, left, top, h, kBigCell, cells.colors, cells.owner,
              [](int a, int b) { return b < 0 || a / 64 != b / 64 ? kSliceEdge : kPieceEdge; });
    const std::string title =
        "Big " + std::to_string(big.source.id) + "  " + std::to_string(slice) + " slices" +
        (o["frames"].get<int>() > 1 ? ", " + std::to_string(o["frames"].get<int>()) + " frames" : "");
    // The floor of 200 is the same one draw() uses for the tile width, so both must change
    // together.
    font.draw(image, left, top + h * kBigCell + 16, title, 13, kInk, std::max(w * kBigCell, 200));
    font.draw(image, left, top + h * kBigCell + 32, big.source.descEn, 11, kSecondaryInk,
              std::max(w * kBigCell, 200));
}

} // namespace

bool ContactSheet::drawBigPuzzles(const std::vector<CompiledBig>& bigPuzzles, const std::string& fontPath,
                                  const std::string& path, std::string& error) {
    constexpr int kCell = 10;
    constexpr int kFactsHeight = 64;
    Font font(fontPath);
    if (!font.ok()) {
        error = "cannot load the font " + fontPath;
        return false;
    }
    // First pass: the widest puzzle sets the width and all heights add up. One puzzle of 40 x 40
    // cells with 2 frames needs 40 + 2 * (400 + 16) = 872 by 20 + 24 + 400 + 64 = 508 pixels.
    int width = 0;
    int height = kMargin;
    for (const CompiledBig& big : bigPuzzles) {
        const nlohmann::json& o = big.object;
        width = std::max(width, 2 * kMargin + o["frames"].get<int>() * (o["w"].get<int>() * kCell + kGap));
        height += 24 + o["h"].get<int>() * kCell + kFactsHeight;
    }
    Image image(std::max(width, 600), height);
    int top = kMargin;
    for (const CompiledBig& big : bigPuzzles) {
        const nlohmann::json& o = big.object;
        const int w = o["w"];
        const int h = o["h"];
        const int frames = o["frames"];
        font.draw(image, kMargin, top + 14,
                  "Big " + std::to_string(big.source.id) + "  " + big.source.descEn, 14, kInk, image.width);
        top += 24;
        for (int frame = 0; frame < frames; ++frame) {
            const BigCells cells = bigCells(o, frame);
            const int left = kMargin + frame * (w * kCell + kGap);
            image.fill(left, top, w * kCell, h * kCell, kBoard);
            drawCells(image, left, top, h, kCell, cells.colors, cells.owner,
                      [](int a, int b) { return b < 0 || a / 64 != b / 64 ? kSliceEdge : kPieceEdge; });
        }
        int line = 0;
        std::string facts;
        int number = 0;
        for (const nlohmann::json& slice : o["slices"]) {
            size_t cellCount = 0;
            for (const nlohmann::json& small : slice["slices"])
                cellCount += small.size() / 2;
            facts += (facts.empty() ? "" : "   ") + std::string("slice ") + std::to_string(++number) + ": " +
                     std::to_string(cellCount) + " cells, " + std::to_string(slice["slices"].size()) + " pc";
            // Four slices share a line of text, and the last slice flushes a shorter one: six
            // slices give lines at numbers 4 and 6. The lines start 18 pixels below the picture
            // and are 16 apart, so kFactsHeight has room for three.
            if (number % 4 == 0 || number == int(o["slices"].size())) {
                font.draw(image, kMargin, top + h * kCell + 18 + 16 * line++, facts, 12, kSecondaryInk,
                          image.width - 2 * kMargin);
                facts.clear();
            }
        }
        // Together with the 24 added above, this must equal the height counted for the puzzle in
        // the first pass.
        top += h * kCell + kFactsHeight;
    }
    return image.writePng(path, error);
}

bool ContactSheet::draw(const std::vector<CompiledLevel>& levels, const std::vector<std::string>& sectionNames,
                        const std::vector<CompiledBig>& bigPuzzles, const std::string& fontPath,
                        const std::string& path, std::string& error) {
    // A failure to create the directory is not reported here; the result comes from writing the
    // image.
    std::error_code ignored;
    if (const std::filesystem::path parent = std::filesystem::path(path).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ignored);
    Font font(fontPath);
    if (!font.ok()) {
        error = "cannot load the font " + fontPath;
        return false;
    }
    const int tileWidth = LevelSource::kBoardWidth * kLevelCell + kGap;
    const int tileHeight = LevelSource::kBoardHeight * kLevelCell + kLabelHeight + kGap;
    const int perRow = LevelCompiler::kSectionSize;
    // Rounds up so that a partly filled row still gets its space: with six per row, 7 levels give
    // (7 + 5) / 6 = 2 rows.
    const int levelRows = int((levels.size() + perRow - 1) / perRow);
    int bigHeight = 0;
    int bigWidth = 0;
    for (const CompiledBig& big : bigPuzzles) {
        bigHeight = std::max(bigHeight, big.object["h"].get<int>() * kBigCell);
        bigWidth = std::max(bigWidth, big.object["w"].get<int>() * kBigCell);
    }
    // Every big tile takes the size of the widest and tallest puzzle, four to a row, so tiles of
    // different puzzles cannot overlap.
    const int bigTileWidth = std::max(bigWidth, 200) + kGap;
    const int width =
        std::max(2 * kMargin + kSectionLabelWidth + perRow * tileWidth, 2 * kMargin + 4 * bigTileWidth);
    const int bigRows = int((bigPuzzles.size() + 3) / 4);
    // The extra 30 is the room for the "Big puzzles" heading: the 10 and 20 added to `top` further
    // down.
    const int height =
        2 * kMargin + levelRows * tileHeight + bigRows * (bigHeight + kLabelHeight + kGap) + 30;
    Image image(width, height);

    for (size_t i = 0; i < levels.size(); ++i) {
        const int row = int(i) / perRow;
        const int top = kMargin + row * tileHeight;
        if (i % perRow == 0)
            font.draw(image, kMargin, top + 20, "Section " + std::to_string(row + 1), 14, kInk,
                      kSectionLabelWidth);
        // The list of names can be shorter than the number of rows, since it ends at the last
        // section that was named.
        if (i % perRow == 0 && size_t(row) < sectionNames.size())
            font.draw(image, kMargin, top + 38, sectionNames[size_t(row)], 11, kSecondaryInk,
                      kSectionLabelWidth - 4);
        drawLevel(image, font, kMargin + kSectionLabelWidth + int(i % perRow) * tileWidth, top, levels[i]);
    }
    int top = kMargin + levelRows * tileHeight + 10;
    if (!bigPuzzles.empty())
        font.draw(image, kMargin, top + 6, "Big puzzles", 14, kInk, 200);
    top += 20;
    for (size_t i = 0; i < bigPuzzles.size(); ++i) {
        const int row = int(i) / 4;
        drawBig(image, font, kMargin + int(i % 4) * bigTileWidth,
                top + row * (bigHeight + kLabelHeight + kGap), bigPuzzles[i]);
    }
    return image.writePng(path, error);
}

} // namespace levelc
