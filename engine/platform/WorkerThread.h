#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace eng {

// One background thread that runs jobs one at a time, in the order posted. The task pool, the HTTP
// client and the downloader each own one. The thread starts with the first job.
//
// Every worker registers with BackgroundWork (so HeadlessApp::runUntilIdle waits for it) and with the
// list that `stopAll` walks, which the desktop host calls at shutdown and which also runs from an exit
// handler: no worker thread outlives the state it uses.
class WorkerThread {
public:
    // What `stop` does with jobs still queued: run them (file writes must land) or drop them (network
    // requests whose replies nobody will read).
    enum class StopMode { kFinishQueued, kDropQueued };

    WorkerThread(std::string name, StopMode stopMode);
    // Stops and joins.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Queues a job. Returns false, dropping the job, once the worker is stopping. Any thread.
    bool post(std::function<void()> job);
    // Blocks until no job is queued or running. A job that posts its completion to the main-thread queue
    // before it returns has posted it when this returns. Not from the worker itself.
    void waitUntilIdle();
    // Takes no more jobs, runs or drops the queued ones as the stop mode says, aborts nothing by force
    // (a long job polls `stopping`), and joins the thread. Safe to call twice.
    void stop();
    // True once `stop` has begun; long jobs (a transfer) poll it to give up early.
    bool stopping() const { return stopping_.load(); }
    const std::atomic<bool>& stoppingFlag() const { return stopping_; }

    const std::string& name() const { return name_; }

    // Stops every live worker, in the order they were made.
    static void stopAll();

private:
    void run();
    void startLocked();

    const std::string name_;
    const StopMode stopMode_;
    std::mutex stopMutex_; // serialises stop(): the exit handler and a destructor may meet
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_ = false; // a job is executing
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    int backgroundWorkId_ = 0;
};

} // namespace eng
