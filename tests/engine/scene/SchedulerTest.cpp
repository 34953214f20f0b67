/*
 * Checks when a scheduler calls its callbacks by passing time steps straight to update, with no
 * director or real clock. Timers are told apart by a target address and a string key, while
 * per-frame updates carry a priority instead of a key. The targets are plain ints that serve only
 * as addresses. Some tests tick through a span in frame-sized steps, others pass one long step
 * that must still produce the beats due within it.
 */
#include "engine/scene/Scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace eng;

namespace {

// Ticks `scheduler` for `seconds` in steps of `dt`, the last step shorter.
void run(Scheduler& scheduler, double seconds, double dt) {
    double done = 0;
    for (int i = 1; done < seconds; ++i) {
        // Boundaries are i * dt, not a running sum, so rounding errors do not pile up and the last
        // one is exactly `seconds`. For 1 s in steps of 0.3 the ticks are 0.3, 0.3, 0.3 and 0.1.
        // dt must be positive or the loop would not end.
        double boundary = std::min(seconds, i * dt);
        scheduler.update(float(boundary - done));
        done = boundary;
    }
}

int target;

} // namespace

TEST(Scheduler, KeyedTimerFiresOnItsIntervalsAfterItsDelay) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        double dt;
        double seconds;
        int expectedCalls;
    };
    // With a delay the first call comes when the delay ends; without one it comes after a full
    // interval. So delay 40 and interval 10 fire at 40 and 50, giving 1 call by 49.9 s and 2 by 50
    // s, and delay 0.2 with interval 0.1 fires at 0.2, 0.3 and so on to 1.0, nine times. Rows that
    // end exactly on a beat need that last call even though the time arrives in rounded float
    // steps.
    const Case cases[] = {
        {1.f, Scheduler::kRepeatForever, 0.f, 1 / 60.0, 3.0, 3},   // every second for 3 s
        {1.f, Scheduler::kRepeatForever, 0.f, 1 / 60.0, 2.99, 2},  // not quite the third
        {0.1f, Scheduler::kRepeatForever, 0.2f, 1 / 60.0, 1.0, 9}, // after 0.2 s, then every 0.1 s
        {10.f, Scheduler::kRepeatForever, 40.f, 1 / 60.0, 49.9, 1},
        {10.f, Scheduler::kRepeatForever, 40.f, 1 / 60.0, 50.0, 2},
        {0.5f, 2, 0.f, 1 / 7.0, 10.0, 3},                         // repeat 2 = three calls
        {0.25f, Scheduler::kRepeatForever, 0.f, 10.0, 10.0, 40},  // one huge tick keeps every beat
        {0.f, 0, 1.5f, 1 / 60.0, 5.0, 1},                         // once
        {0.f, Scheduler::kRepeatForever, 0.f, 1 / 60.0, 1.0, 60}, // every frame
    };
    for (const Case& c : cases) {
        Scheduler scheduler;
        int calls = 0;
        scheduler.schedule([&](float) { ++calls; }, &target, c.interval, c.repeat, c.delay, false, "t");
        run(scheduler, c.seconds, c.dt);
        EXPECT_EQ(calls, c.expectedCalls) << "interval " << c.interval << " delay " << c.delay << " over "
                                          << c.seconds << " s in ticks of " << c.dt;
    }
}

TEST(Scheduler, EachFiringOfALongTickGetsTheIntervalAsItsDt) {
    Scheduler scheduler;
    std::vector<float> dts;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, &target, 0.1f, false, "progress");
    // Three whole intervals fit, and each call is given 0.1, not 0.35. The remaining 0.05 is
    // carried over, so the next tick of 0.05 completes a fourth.
    scheduler.update(0.35f);
    EXPECT_EQ(dts, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    scheduler.update(0.05f);
    EXPECT_EQ(dts.size(), 4u);
}

TEST(Scheduler, OnceTimerGoesAwayAfterFiring) {
    Scheduler scheduler;
    int calls = 0;
    scheduler.scheduleOnce([&](float) { ++calls; }, &target, 0.4f, false, "p");
    EXPECT_TRUE(scheduler.isScheduled("p", &target));
    // The call is due at 0.4 s; running on to 1 s leaves room for a second one at 0.8 s if the
    // timer stayed.
    run(scheduler, 1.0, 1 / 60.0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(scheduler.isScheduled("p", &target));
}

TEST(Scheduler, TimerMayRemoveItselfOrOthersWhileRunning) {
    Scheduler scheduler;
    int a = 0, b = 0;
    scheduler.schedule(
        [&](float) {
            ++a;
            // Both removals happen while update is going through the timers, and b has not had its
            // turn in this tick yet, so it must not fire even once.
            scheduler.unschedule("a", &target);
            scheduler.unschedule("b", &target);
        },
        &target, 0.f, false, "a");
    scheduler.schedule([&](float) { ++b; }, &target, 0.f, false, "b");
    run(scheduler, 0.5, 1 / 60.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(Scheduler, TimerThatStopsItselfInALongTickFiresNoMore) {
    Scheduler scheduler;
    int calls = 0;
    scheduler.schedule(
        [&](float) {
            if (++calls == 2)
                scheduler.unschedule("t", &target);
        },
        &target, 0.1f, false, "t");
    // Ten beats of 0.1 s are due in this one tick, and the removal at the second has to cut off
    // the rest of them.
    scheduler.update(1.f);
    EXPECT_EQ(calls, 2);
}

TEST(Scheduler, TimerAddedWhileRunningStartsNextFrame) {
    Scheduler scheduler;
    std::vector<std::string> calls;
    scheduler.scheduleOnce(
        [&](float) {
            calls.push_back("first");
            scheduler.schedule([&](float) { calls.push_back("added"); }, &target, 0.f, false, "added");
        },
        &target, 0.f, false, "first");
    // An interval of 0 fires on each update, so the added timer would already be due in this tick
    // if the scheduler took it up at once.
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    scheduler.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(Scheduler, RescheduledKeyReplacesTheTimer) {
    Scheduler scheduler;
    int slow = 0, fast = 0;
    scheduler.schedule([&](float) { ++slow; }, &target, 1.f, false, "tools");
    scheduler.schedule([&](float) { ++fast; }, &target, 0.25f, false, "tools");
    // Running a full second gives the slow timer time to fire if it had survived, so its count of
    // 0 shows that it was replaced.
    run(scheduler, 1.0, 1 / 60.0);
    EXPECT_EQ(slow, 0);
    EXPECT_EQ(fast, 4);
}

TEST(Scheduler, UpdatesRunByPriorityThenTimers) {
    Scheduler scheduler;
    // Only the addresses are used, so the values stay uninitialised.
    int a, b, c, d;
    std::vector<std::string> order;
    // Scheduled first but expected last, so the order cannot come from registration alone. Only
    // the two updates of equal priority keep the order in which they were added.
    scheduler.schedule([&](float) { order.push_back("timer"); }, &a, 0.f, false, "t");
    scheduler.scheduleUpdate([&](float) { order.push_back("0 first"); }, &a, 0, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("5"); }, &b, 5, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("-1"); }, &c, -1, false);
    scheduler.scheduleUpdate([&](float) { order.push_back("0 second"); }, &d, 0, false);
    scheduler.update(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"-1", "0 first", "0 second", "5", "timer"}));
}

TEST(Scheduler, PausedTargetKeepsItsTimeUntilResumed) {
    Scheduler scheduler;
    int calls = 0, other = 0;
    int otherTarget;
    scheduler.schedule([&](float) { ++calls; }, &target, 1.f, false, "t");
    scheduler.scheduleUpdate([&](float) { ++calls; }, &target, 0, false);
    scheduler.schedule([&](float) { ++other; }, &otherTarget, 1.f, false, "t");
    scheduler.update(0.5f);
    EXPECT_EQ(calls, 1); // the update
    scheduler.pauseTarget(&target);
    // The other target uses the same key but is not paused: it has 0.5 + 5 = 5.5 s and so five
    // calls.
    scheduler.update(5.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 5);
    scheduler.resumeTarget(&target);
    // The 0.5 s from before the pause still counts and the 5 s during it do not, so this half
    // second completes the timer's first interval.
    scheduler.update(0.5f);
    EXPECT_EQ(calls, 3); // the update and the timer's first second
}

TEST(Scheduler, UnscheduleAllForTargetLeavesOthers) {
    Scheduler scheduler;
    int mine = 0, theirs = 0;
    int otherTarget;
    scheduler.schedule([&](float) { ++mine; }, &target, 0.f, false, "a");
    scheduler.scheduleUpdate([&](float) { ++mine; }, &target, 0, false);
    // The same key under another target, which shows that the removal goes by target.
    scheduler.schedule([&](float) { ++theirs; }, &otherTarget, 0.f, false, "a");
    scheduler.unscheduleAllForTarget(&target);
    scheduler.update(0.1f);
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 1);
}
