#pragma once

#include <cstdint>
#include <string>

namespace game {

// Counts for badges: below 100 as decimal text, otherwise "99+".
std::string formatNumber(int n);
// "%02d:%02d:%02d" hours, minutes, seconds (hours may pass 99); a negative count shows 00:00:00.
std::string formatLeftTime(int seconds);
// How long ago `time` (Unix seconds) was, from "Just now" to "%d years ago", against eng::Clock.
std::string formatElapsedTime(int64_t time);

} // namespace game
