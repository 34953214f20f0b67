#pragma once

#include <string>

namespace game {

// The key of a text of the string table (0 to 309; some numbers in between have no text; the editor's
// own texts from 600, listed in game/editor/EditorTexts.h).
enum kString : int {
    kStringFirst = 0,
    kStringLast = 309,
};

// Every fixed text the screens show, in English and simplified Chinese, built on first use.
class StringTable {
public:
    // The text of `key` in the language: Chinese when asked and present, else English; empty for a key
    // without a text.
    static const std::string& get(int key, bool chinese);
    // True when the game shows the Chinese texts (Settings::getLang() is Chinese).
    static bool isChinese();
};

// The text of `key` in the player's language.
const std::string& L_STR(int key);
// The text of `key` used as a printf format with the further arguments. The result is at most 127
// bytes; a longer one is cut at the last whole character that fits.
std::string L_STR2(int key, ...);

} // namespace game
