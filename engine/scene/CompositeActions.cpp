/*
 * Combines actions in order, side by side or in rounds. The composites hold references to their
 * parts and pass time down through advance, which returns the part of dt that was not used, so a
 * parent can hand it to whatever comes next. A part is started, advanced until done and stopped
 * before the next one or the next round starts. Since a part may stop its own composite while it
 * runs, target_ is checked again after each advance, before anything else is touched.
 */
#include "engine/scene/CompositeActions.h"

#include "engine/scene/TimeTolerance.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {

std::vector<RefPtr<FiniteTimeAction>> nonNull(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> kept;
    for (FiniteTimeAction* action : actions)
        if (action)
            kept.emplace_back(action);
    return kept;
}

// Moves a composite forward to `progress` of its duration; at 1 it runs to its end.
void seek(ActionInterval& action, float progress) {
    if (action.isDone())
        return;
    double duration = action.getDuration();
    if (progress >= 1.f) {
        // The extra second covers rounding in the float durations, which could otherwise leave the
        // last step just short of done. The time left over is dropped.
        action.advance(duration - action.getElapsed() + 1.0);
        return;
    }
    // Only the difference is advanced. In a 2 s composite at 1.2 s, progress 0.75 asks for 1.5 s
    // and advances 0.3 s, while progress 0.5 asks for 1.0 s and does nothing.
    double wanted = double(progress) * duration;
    if (wanted > action.getElapsed())
        action.advance(wanted - action.getElapsed());
}

} // namespace

// --- Sequence -------------------------------------------------------------------------------------------

Sequence* Sequence::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    auto kept = nonNull(actions);
    float duration = 0.f;
    for (auto& action : kept)
        duration += action->getDuration();
    auto* sequence = new Sequence(std::move(kept), duration);
    sequence->autorelease();
    return sequence;
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size())
        actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

// Loops because one frame can finish several steps. With steps of 0.3 s and 0.5 s and a dt of 0.4,
// the first hands back 0.1, which the second uses up, so 0 is returned. An empty sequence is done
// at once and returns all of dt.
double Sequence::advance(double dt) {
    if (done_)
        return dt;
    elapsed_ += dt;
    double rest = dt;
    while (current_ < actions_.size()) {
        // A reference of its own keeps the step alive until its advance has returned.
        RefPtr<FiniteTimeAction> action = actions_[current_];
        // A step starts only when its turn comes, so it begins from the state the step before it
        // left the target in.
        if (!currentStarted_) {
            action->startWithTarget(target_);
            currentStarted_ = true;
        }
        rest = action->advance(rest);
        // A step may stop the whole sequence (a removal with cleanup, stopAllActions).
        if (!target_)
            return 0.0;
        if (!action->isDone())
            return 0.0;
        action->stop();
        // Cleared before current_ moves on, so that stop() does not stop a step that has not been
        // started.
        currentStarted_ = false;
        ++current_;
    }
    done_ = true;
    // The whole dt was added above, leftover included, so the elapsed time is set back to the
    // exact end.
    elapsed_ = duration_;
    return rest;
}

void Sequence::update(float progress) {
    seek(*this, progress);
}

// --- Spawn ----------------------------------------------------------------------------------------------

Spawn* Spawn::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    auto kept = nonNull(actions);
    float duration = 0.f;
    for (auto& action : kept)
        duration = std::max(duration, action->getDuration());
    auto* spawn = new Spawn(std::move(kept), duration);
    spawn->autorelease();
    return spawn;
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), actions_(std::move(actions)) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& action : actions_)
        action->startWithTarget(target);
}

void Spawn::stop() {
    // A part that finished early was stopped in advance() and has no target any more; the check
    // keeps it from being stopped twice.
    for (auto& action : actions_)
        if (action->getTarget())
            action->stop();
    ActionInterval::stop();
}

// Each unfinished part gets the full dt, and the leftover is that of the part that finishes last.
// With 0.1 s and 0.3 s to go and a dt of 0.5, the parts return 0.4 and 0.2, and the spawn returns
// 0.2.
double Spawn::advance(double dt) {
    if (done_)
        return dt;
    elapsed_ += dt;
    double rest = dt;
    bool allDone = true;
    for (size_t i = 0; i < actions_.size(); ++i) {
        RefPtr<FiniteTimeAction> action = actions_[i];
        // Relies on isDone() staying true after stop(); otherwise a finished part would be
        // advanced again in the next frame.
        if (action->isDone())
            continue;
        double left = action->advance(dt);
        if (!target_)
            return 0.0;
        if (action->isDone()) {
            action->stop();
            rest = std::min(rest, left);
        } else {
            allDone = false;
        }
    }
    if (!allDone)
        return 0.0;
    done_ = true;
    elapsed_ = duration_;
    return rest;
}

// Used when an easing drives the spawn. It only passes progress on and neither marks the spawn
// done nor stops the parts, which is left to stop().
void Spawn::update(float progress) {
    for (auto& action : actions_) {
        // In a 2 s spawn a 0.5 s part runs four times as fast: progress 0.2 becomes 0.8, and from
        // 0.25 on the part stays at 1.
        float duration = action->getDuration();
        // The longest parts follow the progress as it is (overshoot included); shorter ones finish early.
        float own = duration >= duration_ ? progress
                    : duration <= 0.f     ? 1.f
                                          : std::min(1.f, progress * duration_ / duration);
        action->update(progress == 1.f ? 1.f : own);
    }
}

// --- Repeat ---------------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action)
        return nullptr;
    auto* repeat = new Repeat(action, times);
    repeat->autorelease();
    return repeat;
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * float(times)), action_(action), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    rounds_ = 0;
    innerRunning_ = false;
}

void Repeat::stop() {
    if (innerRunning_)
        action_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

// Carries the leftover of one round into the next. Three rounds of 0.3 s with a dt of 0.7 finish
// two rounds and leave the third 0.1 s in. With zero times the repeat is done at once and returns
// all of dt.
double Repeat::advance(double dt) {
    if (done_)
        return dt;
    elapsed_ += dt;
    double rest = dt;
    while (rounds_ < times_) {
        if (!innerRunning_) {
            action_->startWithTarget(target_);
            innerRunning_ = true;
        }
        rest = action_->advance(rest);
        if (!target_)
            return 0.0;
        if (!action_->isDone())
            return 0.0;
        action_->stop();
        innerRunning_ = false;
        ++rounds_;
    }
    done_ = true;
    elapsed_ = duration_;
    return rest;
}

void Repeat::update(float progress) {
    seek(*this, progress);
}

// --- RepeatForever --------------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action)
        return nullptr;
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    action_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (action_->getTarget())
        action_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    double rest = dt;
    // A round too short to measure runs once a frame rather than without end.
    const bool oncePerFrame = action_->getDuration() < kTimeTolerance;
    for (;;) {
        rest = action_->advance(rest);
        // If the step stopped this action, restarting the inner one would set it running on a
        // target that is gone.
        if (!target_ || !action_->isDone())
            return;
        action_->stop();
        // Restarted even when no time is left, so the next frame finds a running action to
        // advance.
        action_->startWithTarget(target_);
        if (oncePerFrame || rest <= 0.0)
            return;
    }
}

} // namespace eng
