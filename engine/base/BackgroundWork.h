#pragma once

#include <functional>

namespace eng {

// Lets a caller on the main thread wait until every worker thread (the task pool, the HTTP worker, the
// texture loader) has finished what it was given and posted its completions to the main-thread queue.
// HeadlessApp::runUntilIdle and orderly shutdown use it.
class BackgroundWork {
public:
    using WaitFunction = std::function<void()>;

    // A worker registers, once, a function that blocks until its queue is empty and its last job's
    // completion has been posted. Returns an id for unregistering.
    static int registerWorker(WaitFunction waitUntilIdle);
    static void unregisterWorker(int id);

    // Blocks until every registered worker is idle. Main thread only.
    static void waitForAll();
};

} // namespace eng
