#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng {

// Runs per-frame updates and keyed timers. A target is any object (usually a node) that owns its
// callbacks: a key is unique per target, and everything of a target can be paused, resumed or removed
// at once. Callbacks may schedule and unschedule freely while the scheduler runs, themselves included;
// what is scheduled during a frame starts with the next one. Main thread only.
class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    static constexpr unsigned kRepeatForever = UINT_MAX;
    // The action manager's update runs before every other one.
    static constexpr int kPrioritySystem = INT_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `callback` every `interval` seconds (every frame for 0), first after `delay` seconds when a
    // delay is given (else after one interval), `repeat` + 1 times in all. When one long frame covers
    // several intervals the timer fires once per interval, each time with the interval as its dt, so a
    // keyed timer never loses a beat. Scheduling a key that the target has already replaces that timer.
    // `paused` pauses the target's callbacks, as pauseTarget does.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(Callback callback, const void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    // Once, after `delay` seconds.
    void scheduleOnce(Callback callback, const void* target, float delay, bool paused,
                      const std::string& key) {
        schedule(std::move(callback), target, 0.f, 0, delay, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // A per-frame update with the whole frame's dt. Lower priorities run first; equal ones in the order
    // scheduled. All updates run before the keyed timers. One update per target: scheduling again
    // changes its priority.
    void scheduleUpdate(Callback callback, const void* target, int priority, bool paused);
    void unscheduleUpdate(const void* target);

    // Timers and the update of the target.
    void unscheduleAllForTarget(const void* target);
    // Everything of every target.
    void unscheduleAll();

    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Advances every callback that is not paused by `dt` seconds.
    void update(float dt);

private:
    struct Timer;
    struct Update;

    // Drops cancelled entries now, unless the scheduler is running them.
    void purge();
    static void advanceTimer(Timer& timer, double dt);

    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Update>> updates_;
    std::unordered_set<const void*> pausedTargets_;
    // Reused every frame so an idle frame allocates nothing.
    std::vector<std::shared_ptr<Timer>> runningTimers_;
    std::vector<std::shared_ptr<Update>> runningUpdates_;
    bool hasCancelled_ = false;
    bool updating_ = false;
    unsigned long long nextSequence_ = 0;
};

} // namespace eng
