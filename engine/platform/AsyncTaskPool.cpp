/*
 * Runs jobs on one worker thread and, once a job returns, hands its completion, if it has one, to
 * the main thread's queue.
 */
#include "engine/platform/AsyncTaskPool.h"

namespace eng {

AsyncTaskPool& AsyncTaskPool::getInstance() {
    static auto* pool = new AsyncTaskPool();
    return *pool;
}

AsyncTaskPool::AsyncTaskPool() : worker_("task pool", WorkerThread::StopMode::kFinishQueued) {}

bool AsyncTaskPool::enqueue(std::function<void()> task, std::function<void()> done) {
    return worker_.post([task = std::move(task), done = std::move(done)]() mutable {
        task();
        if (done)
            MainThreadQueue::shared().post(std::move(done));
    });
}

} // namespace eng
