/*
 * Feeds queued jobs to one thread, started by the first post. One mutex guards the queue and the
 * running mark; one condition wakes the thread for a job or a stop, the other tells waiters that
 * nothing is queued or running. The loop ends only when it is stopping and the queue is empty, so
 * the stop mode merely decides whether the queue is cleared first.
 */
#include "engine/platform/WorkerThread.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>
#include <vector>

namespace eng {
namespace {

// Never destroyed: the exit handler and late destructors may still walk it.
std::mutex& liveMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::vector<WorkerThread*>& liveWorkers() {
    static auto* workers = new std::vector<WorkerThread*>();
    return *workers;
}

void installExitHandler() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(&WorkerThread::stopAll); });
}

} // namespace

WorkerThread::WorkerThread(std::string name, StopMode stopMode)
    : name_(std::move(name)), stopMode_(stopMode) {
    {
        std::lock_guard lock(liveMutex());
        liveWorkers().push_back(this);
    }
    backgroundWorkId_ = BackgroundWork::registerWorker([this] { waitUntilIdle(); });
}

WorkerThread::~WorkerThread() {
    // The registered callback captures this worker, so it is withdrawn before anything is torn
    // down.
    BackgroundWork::unregisterWorker(backgroundWorkId_);
    stop();
    // stopAll holds this lock for its whole walk, so a worker it is visiting cannot finish its
    // destructor until the walk ends.
    std::lock_guard lock(liveMutex());
    auto& workers = liveWorkers();
    workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
}

bool WorkerThread::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    // Tested under the mutex that stop also holds when it sets the mark, so no job slips in behind
    // its clearing of the queue.
    if (stopping_.load()) {
        logWarning("%s: stopped, job dropped", name_.c_str());
        return false;
    }
    jobs_.push_back(std::move(job));
    if (!thread_.joinable())
        startLocked();
    wake_.notify_one();
    return true;
}

void WorkerThread::startLocked() {
    installExitHandler();
    thread_ = std::thread([this] { run(); });
}

void WorkerThread::waitUntilIdle() {
    assert(std::this_thread::get_id() != thread_.get_id() && "a worker cannot wait for itself");
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job has left it while it still runs.
    idle_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

void WorkerThread::stop() {
    std::lock_guard stopLock(stopMutex_);
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
        if (stopMode_ == StopMode::kDropQueued)
            jobs_.clear();
        wake_.notify_one();
    }
    // A thread cannot join itself, so a stop called from a job skips this; a second stop finds
    // nothing left to join.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    std::lock_guard lock(mutex_);
    jobs_.clear(); // posted before the thread ever started, with nothing left to run them
    idle_.notify_all();
}

void WorkerThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !jobs_.empty() || stopping_.load(); });
        if (jobs_.empty())
            break; // stopping, and nothing left to finish
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        lock.unlock();
        // An exception leaving the thread function would end the process; caught here, it costs
        // only this job.
        try {
            job();
        } catch (const std::exception& error) {
            logError("%s: job failed: %s", name_.c_str(), error.what());
        } catch (...) {
            logError("%s: job failed", name_.c_str());
        }
        job = nullptr; // captured state goes away here, off the lock
        lock.lock();
        running_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
    idle_.notify_all();
}

void WorkerThread::stopAll() {
    std::lock_guard lock(liveMutex());
    for (WorkerThread* worker : liveWorkers())
        worker->stop();
}

} // namespace eng
