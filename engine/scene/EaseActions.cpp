/*
 * Runs a wrapped action along a curve. ActionEase starts and stops the inner action with itself
 * and turns each progress into an eased one, while the subclasses supply just the curve. The inner
 * action is driven through update() alone, not through advance(). Each create function checks for
 * null first, because the base constructor reads the inner action's duration.
 */
#include "engine/scene/EaseActions.h"

#include "engine/scene/Easing.h"

namespace eng {

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action is stopped here because nothing else holds it as a running action.
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float progress) {
    // The end bypasses the curve, so rounding in it cannot leave the inner action short. A wrapped
    // Sequence needs this, as it runs its last step to the end only at a progress of 1 or more.
    inner_->update(progress == 1.f ? 1.f : ease(progress));
}

namespace {

template <typename T>
T* ready(T* action) {
    action->autorelease();
    return action;
}

} // namespace

EaseIn* EaseIn::create(FiniteTimeAction* action, float rate) {
    return action ? ready(new EaseIn(action, rate)) : nullptr;
}

// With a rate of 2, half of the time gives a quarter of the way.
float EaseIn::ease(float t) const {
    return easing::in(t, rate_);
}

EaseOut* EaseOut::create(FiniteTimeAction* action, float rate) {
    return action ? ready(new EaseOut(action, rate)) : nullptr;
}

// With a rate of 2, a quarter of the time gives half of the way.
float EaseOut::ease(float t) const {
    return easing::out(t, rate_);
}

EaseInOut* EaseInOut::create(FiniteTimeAction* action, float rate) {
    return action ? ready(new EaseInOut(action, rate)) : nullptr;
}

float EaseInOut::ease(float t) const {
    return easing::inOut(t, rate_);
}

EaseSineIn* EaseSineIn::create(FiniteTimeAction* action) {
    return action ? ready(new EaseSineIn(action)) : nullptr;
}

float EaseSineIn::ease(float t) const {
    return easing::sineIn(t);
}

EaseSineOut* EaseSineOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseSineOut(action)) : nullptr;
}

float EaseSineOut::ease(float t) const {
    return easing::sineOut(t);
}

EaseSineInOut* EaseSineInOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseSineInOut(action)) : nullptr;
}

float EaseSineInOut::ease(float t) const {
    return easing::sineInOut(t);
}

EaseExponentialIn* EaseExponentialIn::create(FiniteTimeAction* action) {
    return action ? ready(new EaseExponentialIn(action)) : nullptr;
}

float EaseExponentialIn::ease(float t) const {
    return easing::exponentialIn(t);
}

EaseExponentialOut* EaseExponentialOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseExponentialOut(action)) : nullptr;
}

float EaseExponentialOut::ease(float t) const {
    return easing::exponentialOut(t);
}

EaseExponentialInOut* EaseExponentialInOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseExponentialInOut(action)) : nullptr;
}

float EaseExponentialInOut::ease(float t) const {
    return easing::exponentialInOut(t);
}

EaseBackIn* EaseBackIn::create(FiniteTimeAction* action) {
    return action ? ready(new EaseBackIn(action)) : nullptr;
}

// The curve dips below 0 at first; a wrapped Sequence or Repeat does not move until it rises above
// 0.
float EaseBackIn::ease(float t) const {
    return easing::backIn(t);
}

EaseBackOut* EaseBackOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseBackOut(action)) : nullptr;
}

float EaseBackOut::ease(float t) const {
    return easing::backOut(t);
}

EaseBounceOut* EaseBounceOut::create(FiniteTimeAction* action) {
    return action ? ready(new EaseBounceOut(action)) : nullptr;
}

float EaseBounceOut::ease(float t) const {
    return easing::bounceOut(t);
}

EaseElasticOut* EaseElasticOut::create(FiniteTimeAction* action, float period) {
    return action ? ready(new EaseElasticOut(action, period)) : nullptr;
}

// Swings around 1 before settling. A wrapped Sequence or Repeat is finished the first time the
// curve reaches 1 and ignores the later swings.
float EaseElasticOut::ease(float t) const {
    return easing::elasticOut(t, period_);
}

} // namespace eng
