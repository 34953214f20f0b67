/*
 * Turns source text into a list of key lines and character grids in file order, and parses single
 * tokens into numbers and colours. The reader makes one pass whose only state between lines is the
 * grid still collecting rows. A malformed line goes to the diagnostics and reading continues, so
 * one run can report several mistakes; the caller has to look there, because the returned items
 * simply lack what was refused. The token parsers report nothing themselves and return an empty
 * optional instead.
 */
#include "tools/levelc/SourceReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace levelc {

namespace {

// Also drops the '\r' that getline leaves on lines ending in CRLF. The cast matters because
// isspace is undefined for negative char values.
std::string trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

bool hasWhiteSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A colon anywhere makes a key line, and this is tested before grid rows, so a row can never
// contain one.
bool isKeyLine(const std::string& line) {
    return line.find(':') != std::string::npos;
}

} // namespace

std::vector<SourceItem> readSourceItems(const std::string& file, const std::string& text,
                                        const std::vector<std::string>& gridKeywords,
                                        Diagnostics& diagnostics) {
    std::vector<SourceItem> items;
    // Points into `items`, whose elements may move on push_back. It stays valid because each push
    // either follows a reset to null or is followed by taking the address anew.
    SourceItem* grid = nullptr; // the grid that is collecting rows
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = trim(raw);
        // This test comes before the one for rows, so a grid row cannot start with '#'.
        if (line.empty() || line[0] == '#') {
            grid = nullptr;
            continue;
        }
        if (isKeyLine(line)) {
            grid = nullptr;
            // Only the first colon splits: "a: b: c" gives the key "a" and the value "b: c".
            const size_t colon = line.find(':');
            SourceItem item;
            item.kind = SourceItem::kKey;
            item.line = lineNumber;
            item.key = trim(line.substr(0, colon));
            item.value = trim(line.substr(colon + 1));
            // The open grid was closed above even if the key is refused here, so rows after a bad
            // key line are reported as outside a grid.
            if (item.key.empty() || hasWhiteSpace(item.key)) {
                diagnostics.error(file, lineNumber, "expected \"key: value\", got \"" + line + "\"");
                continue;
            }
            items.push_back(std::move(item));
            continue;
        }
        // The whole trimmed line must equal a keyword. Inside a grid such a line opens the next
        // grid rather than adding a row.
        if (std::find(gridKeywords.begin(), gridKeywords.end(), line) != gridKeywords.end()) {
            SourceItem item;
            item.kind = SourceItem::kGrid;
            item.line = lineNumber;
            item.key = line;
            item.grid.line = lineNumber;
            items.push_back(std::move(item));
            grid = &items.back();
            continue;
        }
        if (!grid) {
            diagnostics.error(file, lineNumber,
                              "a grid row outside a grid (start grids with a keyword line)");
            continue;
        }
        if (hasWhiteSpace(line)) {
            diagnostics.error(file, lineNumber, "grid rows hold no spaces; use '.' for an empty cell");
            continue;
        }
        SourceGrid& rows = grid->grid;
        // The first accepted row sets the width. A refused row is not stored and leaves the grid
        // open, so later rows are still measured against the first.
        if (!rows.rows.empty() && line.size() != rows.rows.front().size()) {
            diagnostics.error(file, lineNumber,
                              "row is " + std::to_string(line.size()) + " cells wide, the rows above are " +
                                  std::to_string(rows.rows.front().size()));
            continue;
        }
        // Both lists grow together; the stored line numbers stay right even when refused rows
        // leave gaps between them.
        rows.rows.push_back(line);
        rows.rowLines.push_back(lineNumber);
    }
    return items;
}

std::optional<long long> parseInteger(const std::string& token) {
    if (token.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an old value would look like a
    // failure. The end pointer catches trailing characters: "12x" stops at 'x'.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<float> parseNumber(const std::string& token) {
    if (token.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(token.c_str(), &end);
    // strtof also accepts "inf" and "nan", which the finite test turns away.
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<uint32_t> parseRgb(const std::string& token) {
    if (token.size() != 7 || token[0] != '#')
        return std::nullopt;
    uint32_t rgb = 0;
    for (size_t i = 1; i < token.size(); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(token[i])));
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = 10 + c - 'a';
        else
            return std::nullopt;
        rgb = rgb * 16 + uint32_t(digit);
    }
    // Each digit shifted the value by four bits, so "#FF8000" has become 0xFF8000; the top byte is
    // then set, giving 0xFFFF8000.
    return 0xFF000000u | rgb;
}

// A run of white space counts as one separator, and a blank value gives an empty list.
std::vector<std::string> splitWords(const std::string& value) {
    std::vector<std::string> words;
    std::istringstream in(value);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

} // namespace levelc
