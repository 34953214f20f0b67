#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Small UTF-8 helpers for text typed or shown character by character. A "character" is one Unicode code
// point. Malformed input (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF,
// cut-off sequences) never splits or crashes anything: utf8Sanitize drops it, and the other helpers treat
// each bad byte as one character.
namespace utf8 {

// Reads the code point at `pos` and moves `pos` past it; false at the end. A malformed byte reads as
// U+FFFD and advances by one.
bool next(std::string_view text, size_t& pos, char32_t& codePoint);
// The text without its malformed bytes.
std::string sanitize(std::string_view text);
size_t length(std::string_view text);
// The first `count` characters.
std::string prefix(std::string_view text, size_t count);
// Removes the last character; false when the text was empty.
bool popBack(std::string& text);
void append(std::string& out, char32_t codePoint);

} // namespace utf8
} // namespace eng
