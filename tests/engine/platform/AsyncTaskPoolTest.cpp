/*
 * Exercises the main-thread queue and the task pool that feeds it. A task runs on the pool's
 * worker, then its completion is posted to MainThreadQueue and runs only when the main thread
 * drains that queue. The tests therefore wait for the worker first and drain second, or poll with
 * drainUntil. Captured locals are shared between threads without locks, and the tests depend on
 * join, stop or the waits to order the accesses.
 */
#include "engine/platform/AsyncTaskPool.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace eng;

namespace {

// Runs the main-thread queue until `done` holds (the director does it each frame in the game).
template <typename Predicate>
void drainUntil(Predicate done) {
    // Gives up after 5000 rounds of at least 1 ms, so a lost completion cannot hang the run. It
    // returns silently in that case, so the caller has to check the outcome itself.
    for (int i = 0; i < 5000 && !done(); ++i) {
        MainThreadQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TEST(MainThreadQueue, FunctionsPostedFromAnotherThreadRunOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool allOnMain = true;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            MainThreadQueue::shared().post([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    });
    // Joining before the drain means all 100 functions are queued, so a single drain must report
    // exactly 100.
    poster.join();
    EXPECT_EQ(MainThreadQueue::shared().drain(), 100u);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
    EXPECT_TRUE(MainThreadQueue::shared().empty());
}

TEST(AsyncTaskPool, TasksRunOffTheMainThreadAndCompleteOnItInOrder) {
    AsyncTaskPool pool;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> taskThreads(3);
    std::vector<int> completions;
    for (int i = 0; i < 3; ++i) {
        // Each task writes only its own slot of a vector sized beforehand, so nothing reallocates
        // under the worker. completions can grow freely because only the main thread touches it.
        pool.enqueue([&, i] { taskThreads[i] = std::this_thread::get_id(); },
                     [&, i] {
                         EXPECT_EQ(std::this_thread::get_id(), mainThread);
                         completions.push_back(i);
                     });
    }
    drainUntil([&] { return completions.size() == 3; });
    EXPECT_EQ(completions, (std::vector<int>{0, 1, 2}));
    for (auto id : taskThreads) {
        EXPECT_NE(id, mainThread);
        EXPECT_EQ(id, taskThreads[0]) << "one worker";
    }
}

TEST(AsyncTaskPool, ResultOfTheTaskReachesTheCompletion) {
    AsyncTaskPool pool;
    std::string received;
    pool.enqueueWithResult([] { return std::string("picture"); },
                           [&](std::string result) { received = std::move(result); });
    // One drain is enough here because the completion is expected to be in the queue by the time
    // the pool reports idle.
    pool.waitUntilIdle();
    MainThreadQueue::shared().drain();
    EXPECT_EQ(received, "picture");
}

TEST(AsyncTaskPool, BackgroundWorkWaitsUntilTheCompletionIsPosted) {
    AsyncTaskPool pool;
    bool done = false;
    pool.enqueue([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, [&] { done = true; });
    BackgroundWork::waitForAll();
    EXPECT_FALSE(done) << "completions run only when the main thread drains";
    MainThreadQueue::shared().drain();
    EXPECT_TRUE(done);
}

TEST(AsyncTaskPool, StopFinishesQueuedTasksAndRefusesLaterOnes) {
    AsyncTaskPool pool;
    // A plain int is enough: the tasks run one after another on one worker, and the test reads the
    // count only after stop() has returned.
    int ran = 0;
    for (int i = 0; i < 5; ++i)
        pool.enqueue([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++ran;
        });
    pool.stop();
    EXPECT_EQ(ran, 5) << "queued file writes still land";
    EXPECT_FALSE(pool.enqueue([&] { ++ran; }));
    EXPECT_EQ(ran, 5);
    MainThreadQueue::shared().drain();
}

TEST(AsyncTaskPool, ThrowingTaskDoesNotStopTheWorker) {
    AsyncTaskPool pool;
    bool later = false;
    pool.enqueue([] { throw std::runtime_error("disk on fire"); });
    pool.enqueue([&] { later = true; });
    pool.waitUntilIdle();
    EXPECT_TRUE(later);
    MainThreadQueue::shared().drain();
}

// A process that exits while the pool still has a file write queued waits for it: the exit handler
// stops the workers before static state goes away.
TEST(AsyncTaskPool, ExitFinishesQueuedWritesFirst) {
    testsupport::TempDir dir;
    const std::string path = dir.str() + "pet";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The path is captured by value, so the task holds its own copy while the child is already
        // exiting.
        AsyncTaskPool::getInstance().enqueue([path] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            FileUtils::getInstance().writeText(path, "saved");
        });
        // std::exit runs the exit handlers, which is what this test is about. With _exit they
        // would be skipped and the queued write lost.
        std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The unusual code 3 shows that the child got as far as std::exit and that finishing the write
    // did not change its result.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(FileUtils::getInstance().readText(path), "saved");
}
