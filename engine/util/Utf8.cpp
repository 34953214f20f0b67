/*
 * Walks, cleans, trims and builds UTF-8 text by code point. All reading rests on one strict check
 * that gives the length of the sequence at a byte position, or 0 when it is malformed; each caller
 * then decides what a bad byte becomes. No state is kept between calls.
 */
#include "engine/util/Utf8.h"

namespace eng::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the well-formed sequence at `pos`, or 0.
size_t sequenceLength(std::string_view text, size_t pos, char32_t& codePoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    size_t length;
    char32_t value;
    if (lead < 0x80)
        return codePoint = lead, 1;
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, and leads
    // above 0xF4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (pos + length > text.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80)
            return 0;
        // For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9.
        value = (value << 6) | (c & 0x3F);
    }
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

} // namespace

bool next(std::string_view text, size_t& pos, char32_t& codePoint) {
    if (pos >= text.size())
        return false;
    size_t length = sequenceLength(text, pos, codePoint);
    if (length == 0) {
        codePoint = kReplacement;
        length = 1;
    }
    pos += length;
    return true;
}

std::string sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char32_t codePoint;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = sequenceLength(text, pos, codePoint);
        if (length == 0) {
            // Skipping a single byte keeps good text right after a broken sequence: E2 82 41 loses
            // two bytes and keeps 'A'.
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

size_t length(std::string_view text) {
    size_t count = 0;
    char32_t codePoint;
    for (size_t pos = 0; next(text, pos, codePoint);)
        ++count;
    return count;
}

std::string prefix(std::string_view text, size_t count) {
    size_t pos = 0;
    char32_t codePoint;
    // The work is done in the condition; a count beyond the end yields the whole text.
    for (size_t i = 0; i < count && next(text, pos, codePoint); ++i) {
    }
    return std::string(text.substr(0, pos));
}

bool popBack(std::string& text) {
    if (text.empty())
        return false;
    // Step back over continuation bytes to the start of the last sequence, then check it is whole.
    size_t start = text.size() - 1;
    // Three steps suffice, as a sequence has at most four bytes.
    for (size_t steps = 0; start > 0 && steps < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++steps)
        --start;
    char32_t codePoint;
    size_t length = sequenceLength(text, start, codePoint);
    // If the sequence does not reach exactly to the end, only the last byte goes: 'A' followed by
    // a stray 0x80 keeps its 'A'.
    text.resize(length == text.size() - start ? start : text.size() - 1);
    return true;
}

void append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace eng::utf8
