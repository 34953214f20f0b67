#pragma once

#include <cstdint>

namespace eng {

// The one source of "now" for the engine and the game. In production it reads the system clocks; a test
// switches it to manual time and moves it explicitly. Nothing else reads the system clock.
class Clock {
public:
    // Wall-clock seconds since the Unix epoch (UTC).
    static double now();
    // Whole seconds since the Unix epoch.
    static int64_t nowSeconds();
    // Monotonic nanoseconds: never goes back, unaffected by changes of the wall clock.
    static int64_t monotonicNanos();

    // Manual time: both readings stand still until `advance` or `setNow` moves them.
    static void setManual(double wallSeconds, int64_t monotonicNanos = 0);
    // Moves both readings forward by `seconds` (manual time only).
    static void advance(double seconds);
    // Sets the wall clock only, for day changes and trips; the monotonic reading is untouched.
    static void setNow(double wallSeconds);
    static void useSystemTime();
    static bool isManual();
};

} // namespace eng
