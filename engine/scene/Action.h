#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

// The base of everything a node can run. The action manager starts an action on its target, steps it
// every frame with the frame's dt while the target is not paused, and removes it once done.
//
// This header holds the action family's bases: Action, FiniteTimeAction (a known duration),
// ActionInterval (spread over its duration) and ActionInstant (no duration).
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Called when the action starts on `target`; an action may run again after it stopped.
    virtual void startWithTarget(Node* target);
    // Called once the action is done or stopped early; the target is forgotten.
    virtual void stop();
    virtual bool isDone() const = 0;
    // One frame of `dt` seconds.
    virtual void step(float dt) = 0;

    // The node being changed (null when not running).
    Node* getTarget() const { return target_; }
    // The node the action was run on (stays after stop).
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a known duration, which composite actions can put in order or side by side.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

    // Moves the action forward by `dt` seconds and returns the part of `dt` it did not use: 0 while it
    // runs, the rest of the frame once it has finished. Composites hand that rest to what comes next, so
    // a sequence loses no time between its steps.
    virtual double advance(double dt) = 0;
    // Shows the state at `progress` (0 = start, 1 = end) of the duration. Easings drive it directly.
    virtual void update(float progress) = 0;

    void step(float dt) override { advance(dt); }

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0.f ? 0.f : duration) {}

    float duration_;
};

// An action spread over its duration: it reaches its end state exactly once its duration has passed,
// however the time arrives.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    double advance(double dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}

    double elapsed_ = 0.0;
    bool done_ = false;
};

// An action that happens at once, the first time it is stepped.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    // Runs once and gives back the whole dt.
    double advance(double dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0.f) {}

    bool done_ = false;
};

// Interpolates from `from` to `to`, giving `to` itself at the end (progress exactly 1) so that end states
// are exact. Eased progress may pass 1 on the way (an overshoot) and is extrapolated then.
inline float lerpTo(float from, float to, float progress) {
    return progress == 1.f ? to : from + (to - from) * progress;
}

} // namespace eng
