#pragma once

#include "tools/levelc/Diagnostics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace levelc {

// A text grid of a source file: one character per cell, the top row first.
struct SourceGrid {
    int line = 0;                  // the line of the keyword that opens the grid
    std::vector<std::string> rows; // top row first; all rows have the same width
    std::vector<int> rowLines;     // the line of each row

    int width() const { return rows.empty() ? 0 : int(rows.front().size()); }
    int height() const { return int(rows.size()); }
    // The line of grid row `row`, or of the keyword when the grid is empty.
    int lineOf(int row) const { return row >= 0 && row < int(rowLines.size()) ? rowLines[row] : line; }
};

// One piece of a source file: a "key: value" line or a grid opened by a keyword alone on its line.
struct SourceItem {
    enum Kind { kKey, kGrid };
    Kind kind = kKey;
    int line = 0;
    std::string key;   // the key, or the grid's keyword
    std::string value; // the value with white space trimmed (keys only)
    SourceGrid grid;   // grids only
};

// Splits source text into items. Lines whose first non-blank character is '#' are comments and blank
// lines separate items. A grid opened by one of `gridKeywords` runs over the following lines up to a
// blank line, a comment or a key line; its rows hold no white space and all have the same width.
// Malformed lines are reported with their line number and skipped.
std::vector<SourceItem> readSourceItems(const std::string& file, const std::string& text,
                                        const std::vector<std::string>& gridKeywords,
                                        Diagnostics& diagnostics);

// Strict number parsing of a whole token: no trailing characters, no overflow.
std::optional<long long> parseInteger(const std::string& token);
std::optional<float> parseNumber(const std::string& token);
// "#RRGGBB" as 0xFFRRGGBB.
std::optional<uint32_t> parseRgb(const std::string& token);
// The value split at white space.
std::vector<std::string> splitWords(const std::string& value);

} // namespace levelc
