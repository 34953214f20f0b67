/*
 * Tables of inputs and expected texts for the short number, countdown and elapsed-time formats,
 * chosen at the points where the wording changes. Only elapsed time depends on the clock, so that
 * test fixes the time first.
 */
#include "game/base/TextFormat.h"

#include "engine/base/Clock.h"

#include <gtest/gtest.h>

using namespace game;

TEST(TextFormat, NumbersAbove99AreCapped) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(formatNumber(n), text) << n;
}

TEST(TextFormat, LeftTimeAsHoursMinutesSeconds) {
    // Hours do not roll over into days: 360000 seconds are 100 hours, and the field grows to three
    // digits. Negative time shows as zero.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00:00"},    {59, "00:00:59"}, {61, "00:01:01"},      {7200, "02:00:00"},
        {7199, "01:59:59"}, {-5, "00:00:00"}, {360000, "100:00:00"},
    };
    for (auto [seconds, text] : cases)
        EXPECT_EQ(formatLeftTime(seconds), text) << seconds;
}

TEST(TextFormat, ElapsedTimeFromJustNowToYears) {
    // The clock is global, so its mode and time are noted here and put back at the end for the
    // tests that follow.
    const bool wasManual = eng::Clock::isManual();
    const double previous = eng::Clock::now();
    const int64_t now = 1767268800;
    eng::Clock::setManual(double(now));
    const int64_t minute = 60;
    // Units are cut down, not rounded: 90 minutes is 1 hour. A month counts as 30 days and a year
    // as 360, which is 518400 minutes. Times in the future read "Just now".
    const std::pair<int64_t, const char*> cases[] = {
        {0, "Just now"},
        {59, "Just now"},
        {-300, "Just now"},
        {60, "1 mins ago"},
        {59 * minute + 59, "59 mins ago"},
        {90 * minute, "1 hours ago"},
        {1439 * minute, "23 hours ago"},
        {1440 * minute, "1 day ago"},
        {2879 * minute, "1 day ago"},
        {2880 * minute, "2 days ago"},
        {43199 * minute, "29 days ago"},
        {30 * 1440 * minute, "1 months ago"},
        {518399 * minute, "11 months ago"},
        {518400 * minute, "1 years ago"},
        {3 * 518400 * minute, "3 years ago"},
    };
    for (auto [ago, text] : cases)
        EXPECT_EQ(formatElapsedTime(now - ago), text) << ago;
    if (wasManual)
        eng::Clock::setManual(previous);
    else
        eng::Clock::useSystemTime();
}
