/*
 * Reads the animation and seed keys and checks the frame grids for a PictureSource. A reader
 * offers each header item to readPictureKey, handles it itself on false, and calls checkFrames
 * once the frames are gathered. Both report through the diagnostics with the file and line.
 */
#include "tools/levelc/PictureSource.h"

namespace levelc {

namespace {

std::string sizeText(const SourceGrid& grid) {
    return std::to_string(grid.width()) + " x " + std::to_string(grid.height());
}

} // namespace

// True means the key was recognised, not that its value was good. A bad value leaves the field as
// it was and still returns true, so the caller does not report the key as unknown too.
bool PictureSource::readPictureKey(const SourceItem& item, Diagnostics& d) {
    if (item.key == "speed") {
        const std::optional<float> value = parseNumber(item.value);
        if (!value || *value <= 0.f)
            d.error(file, item.line, "the speed must be a positive number of seconds per frame");
        else
            speed = *value;
        return true;
    }
    if (item.key == "seed") {
        const std::optional<long long> value = parseInteger(item.value);
        if (!value || *value < 0 || *value > 0xFFFFFFFFll)
            d.error(file, item.line, "the seed must be a whole number in 0..4294967295");
        else
            seed = uint32_t(*value);
        return true;
    }
    return false;
}

// The first frame passes through the loop as well: it always matches itself, but its symbols still
// need checking.
bool PictureSource::checkFrames(const std::function<bool(char)>& isKnown, Diagnostics& d) const {
    const SourceGrid& first = frames.front();
    bool ok = true;
    for (size_t f = 0; f < frames.size(); ++f) {
        const SourceGrid& grid = frames[f];
        const std::string frameName = "frame " + std::to_string(f + 1);
        if (grid.width() != first.width() || grid.height() != first.height()) {
            d.error(file, grid.line,
                    frameName + " is " + sizeText(grid) + ", the first frame " + sizeText(first));
            ok = false;
            // The cell loop reads the first frame at the same row and column, which could run past
            // its end if the sizes differed.
            continue;
        }
        for (int row = 0; row < grid.height(); ++row) {
            for (int column = 0; column < grid.width(); ++column) {
                const char symbol = grid.rows[row][column];
                const std::string where = " in column " + std::to_string(column + 1);
                const bool filled = symbol != kEmptyCell;
                if (filled && !isKnown(symbol)) {
                    d.error(file, grid.lineOf(row),
                            std::string("unknown colour symbol '") + symbol + "'" + where);
                    ok = false;
                } else if (filled != (first.rows[row][column] != kEmptyCell)) {
                    // If the first frame's row is "ab." and this one's is "a.b", column 2 is
                    // removed and column 3 is added.
                    d.error(file, grid.lineOf(row),
                            frameName + (filled ? " adds" : " removes") + " the cell" + where +
                                "; every frame has the first frame's cells");
                    ok = false;
                }
            }
        }
    }
    return ok;
}

} // namespace levelc
