/*
 * Hands out the paths of the two packaged fonts as references to function-local statics, built on
 * first call.
 */
#include "game/ui/Fonts.h"

namespace game {

const std::string& defaultFontName() {
    static const std::string name = "fonts/Quicksand-Regular.ttf";
    return name;
}

const std::string& defaultBoldFontName() {
    static const std::string name = "fonts/Quicksand-Bold.ttf";
    return name;
}

} // namespace game
