#pragma once

namespace eng {

// Frame times arrive as floats, so a run of ticks meant to add up to a duration can fall short of it by
// rounding. Timers and actions treat a span as elapsed once it is within this many seconds, so that
// 60 ticks of 1/60 s always make one second.
inline constexpr double kTimeTolerance = 1e-5;

} // namespace eng
