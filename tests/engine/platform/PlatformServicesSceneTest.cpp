// The platform services inside the headless engine: what a scene test relies on when it saves files,
// reads settings and waits for background work.
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace eng;

// Runs background tasks and settings through a headless app and checks what a scene test can
// observe. The task pool, file helper and settings store are process-wide, and the app's writable
// path ties them together: bare file names and the settings file land there. The pool check reads
// its results after runUntilIdle(), which has to last through a task queued by another task's
// completion.
TEST(PlatformServicesScene, RunUntilIdleRunsTaskCompletionsAndTheirFollowUps) {
    HeadlessApp app;
    std::vector<std::string> steps;
    AsyncTaskPool::getInstance().enqueue(
        [] {
            // The delay makes it likely that the task is still running when runUntilIdle() starts,
            // so returning early would leave steps incomplete.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FileUtils::getInstance().writeText("unlock.dat", "ids");
        },
        [&] {
            steps.push_back("written");
            // A completion that hands more work to the pool.
            AsyncTaskPool::getInstance().enqueueWithResult(
                [] {
                    return *FileUtils::getInstance().readText(FileUtils::getInstance().getWritablePath() +
                                                              "unlock.dat");
                },
                [&](std::string text) { steps.push_back("read " + text); });
        });
    app.runUntilIdle();
    EXPECT_EQ(steps, (std::vector<std::string>{"written", "read ids"}));
    EXPECT_TRUE(FileUtils::getInstance().isFileExist(app.writablePath() + "unlock.dat"));
}

TEST(PlatformServicesScene, EachAppHasItsOwnSettingsStore) {
    std::string firstPath;
    {
        HeadlessApp app;
        UserDefault& settings = UserDefault::getInstance();
        EXPECT_EQ(settings.filePath(), app.writablePath() + "UserDefault.json");
        EXPECT_TRUE(settings.getBool("music", true));
        settings.setBool("music", false);
        ASSERT_TRUE(settings.flush());
        // Copied out, as the first app is gone when the two paths are compared.
        firstPath = settings.filePath();
    }
    HeadlessApp next;
    EXPECT_NE(UserDefault::getInstance().filePath(), firstPath);
    EXPECT_TRUE(UserDefault::getInstance().getBool("music", true)) << "a fresh directory starts empty";
}
