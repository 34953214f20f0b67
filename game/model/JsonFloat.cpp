#include "game/model/JsonFloat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace game {

nlohmann::json jsonFloat(float value) {
    if (!std::isfinite(value))
        return nullptr; // JSON has no infinities; nlohmann would write null anyway
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
    if (ec != std::errc())
        return double(value);
    *end = '\0';
    // The double nearest to the float's shortest decimal has that decimal as its own shortest form.
    return std::strtod(text, nullptr);
}

} // namespace game
