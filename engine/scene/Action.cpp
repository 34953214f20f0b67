/*
 * Turns the time given to a running action into progress for update(), and hands the time it did
 * not need back to the caller.
 */
#include "engine/scene/Action.h"

#include "engine/scene/TimeTolerance.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

double ActionInterval::advance(double dt) {
    if (done_)
        return dt;
    elapsed_ += dt;
    // With duration 1, elapsed 0.9 and dt 0.25, the rest is 0.15. A zero duration ends here too,
    // so the division below never sees 0.
    if (elapsed_ + kTimeTolerance >= duration_) {
        double rest = elapsed_ > duration_ ? elapsed_ - duration_ : 0.0;
        elapsed_ = duration_;
        done_ = true;
        update(1.f);
        return rest;
    }
    update(float(elapsed_ / duration_));
    return 0.0;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

double ActionInstant::advance(double dt) {
    if (!done_) {
        done_ = true;
        update(1.f);
    }
    return dt;
}

} // namespace eng
