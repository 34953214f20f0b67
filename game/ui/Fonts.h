#pragma once

#include <string>

namespace game {

// The packaged fonts of the game's text: a rounded Latin sans in regular and bold (characters it lacks,
// such as the Chinese texts, come from the engine's fallback fonts).
const std::string& defaultFontName();
const std::string& defaultBoldFontName();

} // namespace game
