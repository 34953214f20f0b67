/*
 * Converts number lists to text and back. Both join overloads share one template, and parseInts
 * builds on split, so a list of ints joined with commas reads back unchanged.
 */
#include "game/base/ListText.h"

#include <cstdlib>

namespace game {

namespace {

template <typename T>
std::string joinValues(const std::vector<T>& values, char separator) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += separator;
        text += std::to_string(values[i]);
    }
    return text;
}

} // namespace

std::string join(const std::vector<int>& values, char separator) {
    return joinValues(values, separator);
}

std::string join(const std::vector<uint32_t>& values, char separator) {
    return joinValues(values, separator);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    // Without this the loop would yield one empty piece, and an empty list would read back as {0}.
    if (text.empty())
        return pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            // The rest after the last separator is always a piece, even when empty: "1,2," gives
            // "1", "2", "", which parseInts turns into 1, 2, 0.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<int> parseInts(const std::string& text) {
    std::vector<int> values;
    for (const std::string& piece : split(text, ','))
        values.push_back(std::atoi(piece.c_str()));
    return values;
}

} // namespace game
