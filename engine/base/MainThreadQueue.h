#pragma once

#include <cstdint>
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
    // drain. With a budget set, runs only as many of them as the budget gives, the rest waiting in order.
    // Returns how many ran. Main thread only.
    size_t drain();
    bool empty() const;
    // How many functions the drains have run since the start (a recorded run logs it per frame).
    uint64_t ranCount() const { return ranCount_; }
    // Replays: each drain asks `budget` how many functions it may run; unset, drains run everything.
    void setDrainBudget(std::function<size_t()> budget);

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::function<size_t()> budget_;
    uint64_t ranCount_ = 0;
};

} // namespace eng
