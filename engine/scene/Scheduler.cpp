/*
 * Keeps timers and per-frame updates as shared entries and runs them from one update call per
 * frame. Removal only marks an entry as cancelled; purge takes marked entries out of the lists, at
 * once when the scheduler is idle or at the end of the frame when it is running. The loops walk
 * copies of the lists, so callbacks can add and remove entries without disturbing them, and a
 * cancelled or paused entry is skipped when its turn comes.
 */
#include "engine/scene/Scheduler.h"

#include "engine/scene/TimeTolerance.h"

#include <algorithm>

namespace eng {

struct Scheduler::Timer {
    Callback callback;
    const void* target = nullptr;
    std::string key;
    double interval = 0.0;
    double delay = 0.0;
    unsigned repeat = 0;
    // Seconds gathered towards the next call. An interval timer keeps the remainder after firing,
    // so lateness does not build up.
    double elapsed = 0.0;
    unsigned long long fired = 0;
    bool waitingForDelay = false;
    bool cancelled = false;

    // A repeat of n allows n + 1 calls: with repeat 0 the first call makes fired 1, and 1 > 0 ends
    // the timer.
    bool finished() const { return repeat != kRepeatForever && fired > repeat; }
};

struct Scheduler::Update {
    Callback callback;
    const void* target = nullptr;
    int priority = 0;
    unsigned long long sequence = 0;
    bool cancelled = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    // Must come before the new timer joins the list: both have the same key and target, so a later
    // call would cancel the new one too.
    unschedule(key, target);
    auto timer = std::make_shared<Timer>();
    timer->callback = std::move(callback);
    timer->target = target;
    timer->key = key;
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.f;
    timers_.push_back(std::move(timer));
    // Only adds a pause; passing false does not resume a target that is already paused.
    if (paused)
        pausedTargets_.insert(target);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (auto& timer : timers_) {
        if (!timer->cancelled && timer->target == target && timer->key == key) {
            timer->cancelled = true;
            hasCancelled_ = true;
        }
    }
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const std::shared_ptr<Timer>& timer) {
        return !timer->cancelled && timer->target == target && timer->key == key;
    });
}

void Scheduler::scheduleUpdate(Callback callback, const void* target, int priority, bool paused) {
    unscheduleUpdate(target);
    auto update = std::make_shared<Update>();
    update->callback = std::move(callback);
    update->target = target;
    update->priority = priority;
    update->sequence = nextSequence_++;
    // upper_bound lands behind entries of equal priority, which keeps them in the order scheduled:
    // a new 0 added to -1, 0, 5 goes between 0 and 5.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), update,
                               [](const std::shared_ptr<Update>& a, const std::shared_ptr<Update>& b) {
                                   return a->priority < b->priority;
                               });
    updates_.insert(at, std::move(update));
    if (paused)
        pausedTargets_.insert(target);
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& update : updates_) {
        if (!update->cancelled && update->target == target) {
            update->cancelled = true;
            hasCancelled_ = true;
        }
    }
    purge();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (auto& timer : timers_) {
        if (!timer->cancelled && timer->target == target) {
            timer->cancelled = true;
            hasCancelled_ = true;
        }
    }
    // Its purge also drops the timers marked above, even when the target has no update.
    unscheduleUpdate(target);
    // A later object at the same address must not inherit the pause.
    pausedTargets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& timer : timers_)
        timer->cancelled = true;
    for (auto& update : updates_)
        update->cancelled = true;
    hasCancelled_ = true;
    pausedTargets_.clear();
    purge();
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return pausedTargets_.count(target) != 0;
}

// With delay 1, interval 0.5 and a first dt of 2.1, the delay call leaves 1.1 elapsed, the loop
// fires twice more, and 0.1 stays for the next frame.
void Scheduler::advanceTimer(Timer& timer, double dt) {
    timer.elapsed += dt;
    if (timer.waitingForDelay) {
        if (timer.elapsed + kTimeTolerance < timer.delay)
            return;
        // Can end slightly below zero because of the tolerance; the next interval makes up the
        // difference.
        timer.elapsed -= timer.delay;
        timer.waitingForDelay = false;
        ++timer.fired;
        timer.callback(float(timer.delay));
        // A per-frame timer starts its frames with the next one.
        if (timer.interval <= 0.0) {
            timer.elapsed = 0.0;
            return;
        }
    } else if (timer.interval <= 0.0) {
        double frame = timer.elapsed;
        timer.elapsed = 0.0;
        ++timer.fired;
        timer.callback(float(frame));
        return;
    }
    // Cancellation is checked on every pass because the callback may unschedule its own timer.
    while (!timer.cancelled && !timer.finished() && timer.elapsed + kTimeTolerance >= timer.interval) {
        timer.elapsed -= timer.interval;
        ++timer.fired;
        timer.callback(float(timer.interval));
    }
}

void Scheduler::purge() {
    if (updating_ || !hasCancelled_)
        return;
    hasCancelled_ = false;
    // A dropped callback may hold the last reference to a node whose destructor unschedules again, so the
    // lists are made whole before anything is destroyed.
    auto split = [](auto& list) {
        // The partition is stable because the updates rely on their priority order.
        auto kept = std::stable_partition(list.begin(), list.end(),
                                          [](const auto& entry) { return !entry->cancelled; });
        std::remove_reference_t<decltype(list)> dropped(std::make_move_iterator(kept),
                                                        std::make_move_iterator(list.end()));
        list.erase(kept, list.end());
        return dropped;
    };
    auto droppedTimers = split(timers_);
    auto droppedUpdates = split(updates_);
}

void Scheduler::update(float dt) {
    updating_ = true;
    runningUpdates_.assign(updates_.begin(), updates_.end());
    for (auto& update : runningUpdates_) {
        // Checked at each entry's turn, so a callback can still cancel or pause one that comes
        // later in the same frame.
        if (!update->cancelled && !isTargetPaused(update->target))
            update->callback(dt);
    }
    runningUpdates_.clear();

    runningTimers_.assign(timers_.begin(), timers_.end());
    for (auto& timer : runningTimers_) {
        if (timer->cancelled || isTargetPaused(timer->target))
            continue;
        advanceTimer(*timer, dt);
        if (timer->finished() && !timer->cancelled) {
            timer->cancelled = true;
            hasCancelled_ = true;
        }
    }
    // The copies go before the purge, so that the purge drops the last references, with the lists
    // already whole.
    runningTimers_.clear();
    updating_ = false;
    purge();
}

} // namespace eng
