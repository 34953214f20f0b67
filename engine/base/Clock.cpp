/*
 * Answers each time query from one of two sources, picked by an atomic flag: the system clocks, or
 * two stored readings that move on request. `setManual` has to come before `advance` and `setNow`,
 * which assert it.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>

namespace eng {
namespace {

std::atomic<bool> manual{false};
std::atomic<double> manualWall{0.0};
std::atomic<int64_t> manualMono{0};

} // namespace

double Clock::now() {
    if (manual.load())
        return manualWall.load();
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// Rounds down rather than towards zero, so -0.5 (half a second before the epoch) gives -1.
int64_t Clock::nowSeconds() { return int64_t(std::floor(now())); }

int64_t Clock::monotonicNanos() {
    if (manual.load())
        return manualMono.load();
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

void Clock::setManual(double wallSeconds, int64_t monotonicNanos) {
    manualWall.store(wallSeconds);
    manualMono.store(monotonicNanos);
    // Set last, so a thread that sees manual time on also finds both readings stored.
    manual.store(true);
}

void Clock::advance(double seconds) {
    assert(manual.load() && "Clock::advance needs manual time");
    assert(seconds >= 0.0 && "time only moves forward");
    manualWall.store(manualWall.load() + seconds);
    // Rounding keeps a product that lands a hair under a whole nanosecond from losing one.
    manualMono.store(manualMono.load() + int64_t(std::llround(seconds * 1e9)));
}

void Clock::setNow(double wallSeconds) {
    assert(manual.load() && "Clock::setNow needs manual time");
    manualWall.store(wallSeconds);
}

void Clock::useSystemTime() { manual.store(false); }

bool Clock::isManual() { return manual.load(); }

} // namespace eng
