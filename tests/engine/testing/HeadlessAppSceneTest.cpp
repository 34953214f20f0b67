/*
 * Checks the headless test harness itself: ticks move the wall and monotonic clocks by exact
 * amounts, background work can be run to its end, and destroying the app puts back the global
 * state it took over. The clock, the director and the writable path are shared by the process, so
 * anything left behind would reach later tests.
 */
#include "engine/base/Clock.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace eng;

TEST(HeadlessApp, AdvanceMovesBothClocksByExactlyTheTimeInFrames) {
    HeadlessApp app;
    double wall = Clock::now();
    int64_t mono = Clock::monotonicNanos();
    uint64_t frames = app.director().getTotalFrames();
    app.advance(1.005);
    EXPECT_DOUBLE_EQ(Clock::now(), wall + 1.005);
    // A 60th of a second is not a whole number of nanoseconds, yet the total has to be exact.
    EXPECT_EQ(Clock::monotonicNanos(), mono + 1'005'000'000);
    // 60 whole frames and a short one.
    EXPECT_EQ(app.director().getTotalFrames() - frames, 61u);
}

TEST(HeadlessApp, LeavesTheClockTheDirectorAndTheWritableDirectoryAsItFoundThem) {
    // If the clock were manual already, the check after the scope could not show that it was put
    // back.
    ASSERT_FALSE(Clock::isManual());
    std::string before = FileUtils::getInstance().getWritablePath();
    std::string path;
    {
        HeadlessApp app({600, 800});
        path = app.writablePath();
        EXPECT_TRUE(Clock::isManual());
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_TRUE(std::filesystem::is_empty(path));
        EXPECT_EQ(FileUtils::getInstance().getWritablePath(), path);
        // Leaves a file behind, so the clean-up has to remove a directory that is not empty.
        EXPECT_TRUE(FileUtils::getInstance().writeText("save.json", "{}"));
        app.runScene(Scene::create());
        EXPECT_EQ(app.director().getWinSize(), Size(600, 800));
    }
    EXPECT_FALSE(Clock::isManual());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(FileUtils::getInstance().getWritablePath(), before);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(750, 1334));

    HeadlessApp next;
    EXPECT_NE(next.writablePath(), path);
}

TEST(HeadlessApp, RunUntilIdleFinishesChainedBackgroundWork) {
    HeadlessApp app;
    std::vector<std::string> steps;
    AsyncTaskPool::getInstance().enqueue([] {},
                                         [&] {
                                             steps.push_back("first done");
                                             // A completion that hands more work to the worker.
                                             AsyncTaskPool::getInstance().enqueue(
                                                 [] {}, [&] { steps.push_back("second done"); });
                                         });
    // The queue may look empty between the first completion and the task it adds, and stopping
    // there would miss the second step.
    app.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"first done", "second done"}));
}

TEST(HeadlessApp, SixtyTicksMakeExactlyOneSecond) {
    HeadlessApp app;
    int64_t mono = Clock::monotonicNanos();
    for (int i = 0; i < 60; ++i)
        app.tick();
    // A tick rounded to 16'666'667 ns would end 20 ns too far after 60 of them.
    EXPECT_EQ(Clock::monotonicNanos(), mono + 1'000'000'000);
}
