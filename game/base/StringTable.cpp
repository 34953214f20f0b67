/*
 * Looks up fixed texts by number in two maps, one per language, filled once from a compiled-in
 * table. L_STR picks the language from Settings on each call, so a language change shows at the
 * next lookup without rebuilding anything. L_STR2 builds on it to format and shorten a text.
 */
#include "game/base/StringTable.h"

#include "game/base/Language.h"
#include "game/base/Settings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

namespace game {

namespace {

struct Entry {
    int key;
    const char* english;
    const char* chinese;
};

constexpr Entry kEntries[] = {
#include "game/base/StringTableData.inc"
};

struct Maps {
    std::unordered_map<int, std::string> english;
    std::unordered_map<int, std::string> chinese;

    Maps() {
        // Both strings of an entry must be non-null, since std::string cannot be built from a null
        // pointer; a missing translation is an empty string. If a key occurs twice, emplace keeps
        // the first entry.
        for (const Entry& entry : kEntries) {
            english.emplace(entry.key, entry.english);
            chinese.emplace(entry.key, entry.chinese);
        }
    }
};

const Maps& maps() {
    static const Maps tables;
    return tables;
}

// The length of the longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// sequence.
size_t cutAtCharacter(const char* text, size_t length, size_t limit) {
    if (length <= limit)
        return length;
    // With a limit of 127 and a three-byte character in bytes 126 to 128, byte 127 is a
    // continuation byte, so the cut moves back to 126 and the whole character goes.
    size_t end = limit;
    // Step back over continuation bytes to the lead byte of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

const std::string& StringTable::get(int key, bool chinese) {
    static const std::string kEmpty;
    const Maps& tables = maps();
    if (chinese) {
        auto it = tables.chinese.find(key);
        if (it != tables.chinese.end() && !it->second.empty())
            return it->second;
    }
    auto it = tables.english.find(key);
    return it != tables.english.end() ? it->second : kEmpty;
}

bool StringTable::isChinese() {
    return Settings::getLang() == kLanguageChinese;
}

const std::string& L_STR(int key) {
    return StringTable::get(key, StringTable::isChinese());
}

std::string L_STR2(int key, ...) {
    constexpr size_t kMaxBytes = 127;
    const std::string& format = L_STR(key);
    char buffer[512];
    va_list args;
    va_start(args, key);
    int written = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    if (written < 0)
        return "";
    // vsnprintf returns the length the full text would have had, which can exceed what the buffer
    // holds.
    const size_t length = std::min(size_t(written), sizeof buffer - 1);
    return std::string(buffer, cutAtCharacter(buffer, length, kMaxBytes));
}

} // namespace game
