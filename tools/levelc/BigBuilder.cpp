/*
 * Turns a parsed big-puzzle source into the JSON object for its packaged file. build first has
 * assignSlices map every cell of the picture to a slice, and goes on only if that map is complete
 * and free of overlaps. The same map then supplies each slice's cells to the cutter and their
 * colours to sliceColor. Slices that cannot be cut are all reported before build gives up. The
 * source must have at least one frame.
 */
#include "tools/levelc/BigBuilder.h"

#include "tools/levelc/PieceCutter.h"

#include "game/model/JsonFloat.h"

#include <map>

namespace levelc {

namespace {

std::string cellText(game::IVec2 cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// Slice index of every picture cell; -1 where none. Reports overlaps and uncovered cells.
bool assignSlices(const BigSource& big, std::map<game::IVec2, int>& owner, Diagnostics& d) {
    bool ok = true;
    // Only the first frame decides which cells belong to the picture; colour 0 marks an empty
    // cell, which needs no slice.
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            if (big.colorAt(0, x, y) != 0)
                owner[{x, y}] = -1;
    for (size_t i = 0; i < big.slices.size(); ++i) {
        const BigSliceSource& slice = big.slices[i];
        int cells = 0;
        bool reported = false;
        for (int y = slice.y; y < slice.y + slice.h; ++y) {
            for (int x = slice.x; x < slice.x + slice.w; ++x) {
                auto it = owner.find({x, y});
                if (it == owner.end())
                    continue;
                // The earlier slice keeps a shared cell, and one overlap is reported per slice.
                // The cell still counts for this slice, so one that is wholly covered is not also
                // called empty.
                if (it->second >= 0 && !reported) {
                    d.error(big.file, slice.line,
                            "slice " + std::to_string(i + 1) + " overlaps slice " +
                                std::to_string(it->second + 1) + " at " + cellText(it->first));
                    reported = true;
                    ok = false;
                }
                if (it->second < 0)
                    it->second = int(i);
                ++cells;
            }
        }
        if (cells == 0) {
            d.error(big.file, slice.line,
                    "slice " + std::to_string(i + 1) + " holds no cells of the picture");
            ok = false;
        }
    }
    for (const auto& [cell, slice] : owner) {
        if (slice < 0) {
            // Cells count y from the bottom and rows run from the top: in a picture 10 high, y = 0
            // is row 9.
            d.error(big.file, big.frames.front().lineOf(big.height() - 1 - cell.y),
                    "the cell at " + cellText(cell) + " is in no slice");
            return false;
        }
    }
    return ok;
}

} // namespace

uint32_t BigBuilder::sliceColor(const std::vector<uint32_t>& cellColors) {
    if (cellColors.empty())
        return 0xFFFFFFFFu;
    // The shifts 16, 8 and 0 pick red, green and blue. Reds of 100 and 200 average 150, and (150 +
    // 255) / 2 = 202 after rounding down.
    uint64_t sum[3] = {};
    for (uint32_t color : cellColors)
        for (int c = 0; c < 3; ++c)
            sum[c] += (color >> (16 - 8 * c)) & 0xFF;
    uint32_t out = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const uint32_t average = uint32_t(sum[c] / cellColors.size());
        out |= ((average + 255) / 2) << (16 - 8 * c);
    }
    return out;
}

std::optional<nlohmann::json> BigBuilder::build(const BigSource& big, Diagnostics& d) {
    std::map<game::IVec2, int> owner;
    if (!assignSlices(big, owner, d))
        return std::nullopt;

    const int frames = int(big.frames.size());
    // The loop order gives the index: with w = 10 and h = 8, cell (3, 2) of frame 1 lands at 3 +
    // 10 * (2 + 8) = 103. A colour index fits a byte because the source reader allows at most 255
    // colours.
    nlohmann::json bitmap = nlohmann::json::array();
    for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                bitmap.push_back(uint8_t(big.colorAt(frame, x, y)));

    nlohmann::json slices = nlohmann::json::array();
    bool ok = true;
    for (size_t i = 0; i < big.slices.size(); ++i) {
        const BigSliceSource& source = big.slices[i];
        CellColors cells;
        std::vector<uint32_t> rgb;
        for (const auto& [cell, slice] : owner) {
            if (slice != int(i))
                continue;
            std::vector<uint32_t>& colors = cells[cell];
            for (int frame = 0; frame < frames; ++frame)
                colors.push_back(uint32_t(big.colorAt(frame, cell.x, cell.y)));
            // Palette indices start at 1. The front entry is the first frame's colour, which is
            // never 0 for a cell in owner.
            rgb.push_back(big.palette[colors.front() - 1]);
        }
        const int count = source.pieces ? source.pieces : big.pieces;
        std::string whyNot;
        // Each slice draws from its own generator, so re-cutting one slice leaves the others alone.
        const std::vector<Piece> pieces =
            PieceCutter::cut(cells, count, big.cutSeed() * 16 + uint32_t(i), whyNot);
        if (pieces.empty()) {
            d.error(big.file, source.line, "slice " + std::to_string(i + 1) + ": " + whyNot);
            ok = false;
            continue;
        }
        nlohmann::json small = nlohmann::json::array();
        for (const Piece& piece : pieces) {
            // Cells are flattened in pairs: (3, 4) and (3, 5) become 3, 4, 3, 5.
            nlohmann::json flat = nlohmann::json::array();
            for (game::IVec2 cell : piece) {
                flat.push_back(int(cell.x));
                flat.push_back(int(cell.y));
            }
            small.push_back(std::move(flat));
        }
        slices.push_back(
            {{"color", source.color ? *source.color : sliceColor(rgb)}, {"slices", std::move(small)}});
    }
    if (!ok)
        return std::nullopt;

    nlohmann::json palette = nlohmann::json::array();
    for (uint32_t color : big.palette)
        palette.push_back(color);
    return nlohmann::json{
        {"w", big.width()},
        {"h", big.height()},
        {"frames", frames},
        {"speed", game::jsonFloat(big.speed)},
        {"palette", std::move(palette)},
        {"bitmap", std::move(bitmap)},
        {"slices", std::move(slices)},
        {"desc", {{"en", big.descEn}, {"zh", big.descZh}}},
    };
}

} // namespace levelc
