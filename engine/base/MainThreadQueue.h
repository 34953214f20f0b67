#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

// Functions posted from any thread, run on the main thread in the order posted when the director drains
// the queue at the start of a frame. Workers hand their results back through it.
class MainThreadQueue {
public:
    static MainThreadQueue& shared();

    // Safe from any thread.
    void post(std::function<void()> function);
    // Runs everything posted before the call, in order; functions posted while running wait for the next
    // drain. Returns how many ran. Main thread only.
    size_t drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace eng
