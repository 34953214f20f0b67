#pragma once

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/WorkerThread.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace eng {

// The background I/O worker: file jobs that should not stall a frame (writing a save file from a
// snapshot, reading a level picture) run here one at a time, in the order given, and each one's
// completion runs afterwards on the main thread, in the same order.
//
// A task gets its own copy of whatever it works on: it never touches nodes or game objects. Jobs still
// queued at shutdown are finished (a save must land) before the thread is joined.
class AsyncTaskPool {
public:
    static AsyncTaskPool& getInstance();

    AsyncTaskPool();
    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Runs `task` on the worker, then `done` (may be empty) on the main thread. Returns false, running
    // neither, after `stop`.
    bool enqueue(std::function<void()> task, std::function<void()> done = {});

    // Runs `task` on the worker and hands its result to `done` on the main thread.
    template <typename Task, typename Done>
    bool enqueueWithResult(Task task, Done done) {
        using Result = std::invoke_result_t<Task&>;
        auto result = std::make_shared<std::optional<Result>>();
        return enqueue([task = std::move(task), result]() mutable { result->emplace(task()); },
                       [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }

    // Blocks until every task given so far has run and posted its completion.
    void waitUntilIdle() { worker_.waitUntilIdle(); }
    // Finishes the queued tasks and joins the worker; later tasks are refused.
    void stop() { worker_.stop(); }

private:
    WorkerThread worker_;
};

} // namespace eng
