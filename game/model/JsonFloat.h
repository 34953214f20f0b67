#pragma once

#include <nlohmann/json.hpp>

namespace game {

// A float as a JSON number that is written as the float's shortest decimal form (0.1f comes out as
// 0.1, not 0.10000000149011612) and reads back as the same float. nlohmann writes doubles, so the
// float goes through its shortest text first.
nlohmann::json jsonFloat(float value);

} // namespace game
