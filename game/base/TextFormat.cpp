/*
 * Turns counts and times into short English display text. Elapsed time is measured in whole
 * minutes and reported in the largest unit reached.
 */
#include "game/base/TextFormat.h"

#include "engine/base/Clock.h"

#include <cstdio>

namespace game {

namespace {

// The pattern must contain exactly one %lld to match the value.
std::string format(const char* pattern, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

std::string formatNumber(int n) {
    return n < 100 ? std::to_string(n) : "99+";
}

std::string formatLeftTime(int seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string formatElapsedTime(int64_t time) {
    const int64_t seconds = eng::Clock::nowSeconds() - time;
    if (seconds < 60)
        return "Just now";
    // Months count as 30 days (43200 minutes) and years as 12 such months (518400). For example,
    // 100 days are 144000 minutes and give 3 months.
    const int64_t m = seconds / 60;
    if (m < 60)
        return format("%lld mins ago", m);
    if (m < 1440)
        return format("%lld hours ago", m / 60);
    if (m < 2880)
        return "1 day ago";
    if (m <= 43199)
        return format("%lld days ago", m / 1440);
    if (m <= 518399)
        return format("%lld months ago", m / 43200);
    return format("%lld years ago", m / 518400);
}

} // namespace game
