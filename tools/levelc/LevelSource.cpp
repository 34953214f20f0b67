/*
 * Turns the text of one level file into a LevelSource, reporting each fault with its line where it
 * has one. LevelSource::read first walks the items from readSourceItems and fills the fields, then
 * looks for missing or conflicting keys, and only then compares the grids, since those checks
 * index rows and rely on a complete legend. Frames are checked before the map, because the map is
 * compared with the first frame alone and that stands for the others once they are known to share
 * its cells.
 */
#include "tools/levelc/LevelSource.h"

#include "game/base/LevelIds.h"
#include "game/model/Palette.h"

namespace levelc {

namespace {

constexpr char kEmpty = PictureSource::kEmptyCell;

// Needs at least one frame, which read ensures. The empty and oversize cases return early, as
// checkFrames requires a first frame with rows. The legend is consulted after all items are read,
// so a "color:" line may stand below the grid that uses its symbol.
bool readFrames(LevelSource& level, Diagnostics& d) {
    const SourceGrid& first = level.frames.front();
    if (first.height() == 0 || first.width() == 0) {
        d.error(level.file, first.line, "the frame has no rows");
        return false;
    }
    if (first.width() > LevelSource::kBoardWidth || first.height() > LevelSource::kBoardHeight) {
        d.error(level.file, first.line,
                "the picture is " + std::to_string(first.width()) + " x " + std::to_string(first.height()) +
                    " cells, larger than the 16 x 18 board");
        return false;
    }
    return level.checkFrames([&](char symbol) { return level.legend.count(symbol) != 0; }, d);
}

// Sizes must match before the cell loop, which uses one row and column for both grids. Faults
// inside the loop do not stop it, so one run lists all the stray cells. With picture row "aa." and
// map row "1.2", column 2 is in no piece and column 3 is outside the picture.
bool readMap(LevelSource& level, Diagnostics& d) {
    const SourceGrid& map = *level.map;
    const SourceGrid& first = level.frames.front();
    if (map.width() != first.width() || map.height() != first.height()) {
        d.error(level.file, map.line,
                "the map is " + std::to_string(map.width()) + " x " + std::to_string(map.height()) +
                    ", the picture " + std::to_string(first.width()) + " x " +
                    std::to_string(first.height()));
        return false;
    }
    bool ok = true;
    for (int row = 0; row < map.height(); ++row) {
        for (int column = 0; column < map.width(); ++column) {
            const bool inPiece = map.rows[row][column] != kEmpty;
            const bool inPicture = first.rows[row][column] != kEmpty;
            if (inPicture && !inPiece) {
                d.error(level.file, map.lineOf(row),
                        "the cell in column " + std::to_string(column + 1) + " is in no piece");
                ok = false;
            } else if (inPiece && !inPicture) {
                d.error(level.file, map.lineOf(row),
                        "the piece cell in column " + std::to_string(column + 1) + " is outside the picture");
                ok = false;
            }
        }
    }
    return ok;
}

// Writes into the level's own copy of the legend, so "color: k 5" changes k from its default 1 to
// 5 for this level only, and a later line for the same symbol wins. The symbol must be one byte,
// which refuses a multi-byte UTF-8 character. The caller goes by the error count and not by the
// result.
bool readColor(LevelSource& level, const SourceItem& item, Diagnostics& d) {
    const std::vector<std::string> words = splitWords(item.value);
    if (words.size() != 2 || words[0].size() != 1 || !PictureSource::isColorSymbol(words[0][0])) {
        d.error(level.file, item.line,
                "expected \"color: SYMBOL INDEX\" (a symbol is one character, not . # or :)");
        return false;
    }
    const std::optional<long long> index = parseInteger(words[1]);
    if (!index || *index < 1 || *index > game::kMaxColor) {
        d.error(level.file, item.line, "colour " + words[1] + " is outside the palette's 1..20");
        return false;
    }
    level.legend[words[0][0]] = int(*index);
    return true;
}

} // namespace

// Symbols are case-sensitive: n is 15 and N is 16, y is 14 and Y is 19.
const ColorLegend& defaultColorLegend() {
    static const ColorLegend legend = {
        {'k', 1},  {'p', 2},  {'o', 3},  {'b', 4},  {'s', 5},  {'c', 6},  {'i', 7},
        {'w', 8},  {'t', 9},  {'r', 10}, {'g', 11}, {'v', 12}, {'l', 13}, {'y', 14},
        {'n', 15}, {'N', 16}, {'a', 17}, {'e', 18}, {'Y', 19}, {'m', 20},
    };
    return legend;
}

// The indexes are not checked, so they must lie inside the frame; row 0 is the first row of the
// grid as written. The empty symbol yields 0 because readColor refuses it as a legend key.
int LevelSource::colorAt(int frame, int column, int row) const {
    const char symbol = frames[frame].rows[row][column];
    const auto it = legend.find(symbol);
    return it == legend.end() ? 0 : it->second;
}

bool LevelSource::read(const std::string& file, const std::string& text, LevelSource& out, Diagnostics& d) {
    // The diagnostics may already hold errors from other files; comparing with this count refuses
    // the level only for errors added during this call.
    const size_t errorsBefore = d.errors().size();
    out = LevelSource();
    out.file = file;
    out.legend = defaultColorLegend();
    int nameLine = 0;
    for (const SourceItem& item : readSourceItems(file, text, {"frame", "map"}, d)) {
        if (item.kind == SourceItem::kGrid) {
            if (item.key == "frame") {
                out.frames.push_back(item.grid);
            } else if (out.map) {
                d.error(file, item.line, "a second piece map");
            } else {
                out.map = item.grid;
            }
            continue;
        }
        if (out.readPictureKey(item, d))
            continue;
        if (item.key == "id") {
            const std::optional<long long> id = parseInteger(item.value);
            // The comparison with the narrowed value catches numbers that wrap into the valid
            // range: 4294967297 becomes 1 as an int32_t but is not equal to it.
            if (!id || !game::isBuiltinLevelId(int32_t(*id)) || *id != int32_t(*id))
                d.error(file, item.line,
                        "the id must be a whole number in " + std::to_string(game::kFirstBuiltinLevelId) +
                            ".." + std::to_string(game::kLastBuiltinLevelId));
            else
                out.id = int(*id);
            // Set even when the value is bad, so the file is not also reported as having no id
            // line. The lines for the name and the piece count follow the same rule.
            out.idLine = item.line;
        } else if (item.key == "name") {
            out.name = item.value;
            nameLine = item.line;
            if (out.name.empty())
                d.error(file, item.line, "the name is empty");
        } else if (item.key == "pieces") {
            const std::optional<long long> count = parseInteger(item.value);
            if (!count || *count < 3 || *count > 22)
                d.error(file, item.line, "the piece count must be in 3..22");
            else
                out.pieceCount = int(*count);
            out.piecesLine = item.line;
        } else if (item.key == "color") {
            readColor(out, item, d);
        } else {
            d.error(file, item.line, "unknown key \"" + item.key + "\"");
        }
    }
    if (out.idLine == 0)
        d.error(file, 0, "no \"id:\" line");
    if (nameLine == 0)
        d.error(file, 0, "no \"name:\" line");
    if (out.frames.empty()) {
        d.error(file, 0, "no \"frame\" grid");
        // Stops here because the later checks take frames.front().
        return false;
    }
    if (out.map && out.piecesLine != 0)
        d.error(file, out.piecesLine, "give either a piece count or a piece map, not both");
    if (!out.map && out.piecesLine == 0)
        d.error(file, 0, "no \"pieces:\" count and no \"map\" grid");
    if (d.errors().size() != errorsBefore)
        return false;
    if (!readFrames(out, d))
        return false;
    if (out.map && !readMap(out, d))
        return false;
    return true;
}

} // namespace levelc
