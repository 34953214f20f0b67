#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The text form of number lists in save files: decimal numbers joined by a separator.

// "1,2,3"; the separator goes before every element but the first; an empty list gives "".
std::string join(const std::vector<int>& values, char separator = ',');
std::string join(const std::vector<uint32_t>& values, char separator = ',');
// The pieces between separator characters: "a,,b" gives "a", "", "b"; an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator);
// split on ',' and each piece read like atoi (an empty or non-numeric piece reads as 0).
std::vector<int> parseInts(const std::string& text);

} // namespace game
