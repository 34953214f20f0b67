/*
 * Shapes linear progress with closed formulas and keeps no state between calls. Each curve first
 * asks pinned, which settles the end points and whatever lies beyond them; the formula after it
 * handles just the values in between.
 */
#include "engine/scene/Easing.h"

#include "engine/base/Geometry.h"

#include <cmath>

namespace eng::easing {
namespace {

constexpr float kBackOvershoot = 1.70158f;

// The end points are pinned so that eased actions end exactly on their end state.
bool pinned(float t, float& result) {
    // Progress outside the range is clamped as well: -0.2 gives 0 and 1.3 gives 1. result is
    // written only when true is returned, so callers must not read it otherwise.
    if (t <= 0.f || t >= 1.f) {
        result = t <= 0.f ? 0.f : 1.f;
        return true;
    }
    return false;
}

} // namespace

float in(float t, float rate) {
    float r;
    return pinned(t, r) ? r : std::pow(t, rate);
}

float out(float t, float rate) {
    float r;
    // Inverse of in for the same rate: in(0.5, 2) is 0.25 and out(0.25, 2) is 0.5. The rate must
    // not be 0.
    return pinned(t, r) ? r : std::pow(t, 1.f / rate);
}

float inOut(float t, float rate) {
    float r;
    if (pinned(t, r))
        return r;
    // Doubling gives each half its own 0..1 range. With rate 2, 0.25 gives 0.125 and 0.75 gives
    // 0.875.
    t *= 2.f;
    if (t < 1.f)
        return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}

float sineIn(float t) {
    float r;
    return pinned(t, r) ? r : 1.f - std::cos(t * kPi / 2.f);
}

float sineOut(float t) {
    float r;
    return pinned(t, r) ? r : std::sin(t * kPi / 2.f);
}

float sineInOut(float t) {
    float r;
    return pinned(t, r) ? r : -0.5f * (std::cos(kPi * t) - 1.f);
}

float exponentialIn(float t) {
    float r;
    // Just above 0 this is about 2^-10, not 0; pinning supplies the exact start.
    return pinned(t, r) ? r : std::pow(2.f, 10.f * (t - 1.f));
}

float exponentialOut(float t) {
    float r;
    return pinned(t, r) ? r : 1.f - std::pow(2.f, -10.f * t);
}

float exponentialInOut(float t) {
    float r;
    if (pinned(t, r))
        return r;
    if (t < 0.5f)
        return 0.5f * std::pow(2.f, 10.f * (2.f * t - 1.f));
    return 0.5f * (2.f - std::pow(2.f, -10.f * (2.f * t - 1.f)));
}

float backIn(float t) {
    float r;
    return pinned(t, r) ? r : t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
}

float backOut(float t) {
    float r;
    if (pinned(t, r))
        return r;
    // Measured back from the end, this mirrors backIn: the value at 0.5 is about 1.088, against
    // -0.088 there.
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

float bounceOut(float t) {
    float r;
    if (pinned(t, r))
        return r;
    // Four parabolas meet at 1, since 7.5625 is 2.75 squared; the later ones dip to 0.75, 0.9375
    // and 0.984375.
    if (t < 1.f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float elasticOut(float t, float period) {
    float r;
    if (pinned(t, r))
        return r;
    // A quarter period of shift makes the sine -1 at t = 0, so the curve starts from 0. The period
    // must not be 0.
    float shift = period / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - shift) * 2.f * kPi / period) + 1.f;
}

} // namespace eng::easing
