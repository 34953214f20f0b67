#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Action.h"

#include <vector>

namespace eng {

// Actions made of actions. Time is handed on exactly: when a step of a sequence (or a round of a repeat)
// finishes partway through a frame, the rest of that frame goes to the next step, so nested composites
// neither drift nor lose their last step, and an instant action in a sequence runs exactly once.
//
// Driven through update(progress) by an easing, a sequence or repeat moves forward to the eased time
// (it cannot go back; an overshoot past the end holds the end), and a spawn passes the eased progress to
// its parts.

class Sequence : public ActionInterval {
public:
    // One after the other; null entries are skipped.
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void update(float progress) override;

private:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public ActionInterval {
public:
    // All at once; the spawn lasts as long as the longest. Null entries are skipped.
    template <typename... Actions>
    static Spawn* create(Actions*... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void update(float progress) override;

private:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
};

// `times` rounds of the action, each starting from where the last one left the target.
class Repeat : public ActionInterval {
public:
    // Null without an action.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    void update(float progress) override;
    unsigned getRoundsDone() const { return rounds_; }

private:
    Repeat(FiniteTimeAction* action, unsigned times);

    RefPtr<FiniteTimeAction> action_;
    unsigned times_;
    unsigned rounds_ = 0;
    bool innerRunning_ = false;
};

// Rounds without end; never done. An action of no duration runs once per frame.
class RepeatForever : public Action {
public:
    // Null without an action.
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

private:
    explicit RepeatForever(FiniteTimeAction* action) : action_(action) {}

    RefPtr<FiniteTimeAction> action_;
};

} // namespace eng
