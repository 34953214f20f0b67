#pragma once

namespace eng::easing {

// Easing curves over progress t in 0..1. Every curve gives exactly 0 at 0 and exactly 1 at 1; back,
// elastic and bounce curves may leave 0..1 in between.

float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float bounceOut(float t);
float elasticOut(float t, float period = 0.3f);

} // namespace eng::easing
