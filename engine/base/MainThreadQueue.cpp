/*
 * Moves functions from a mutex-guarded list into a local batch, then runs the batch on the
 * draining thread.
 */
#include "engine/base/MainThreadQueue.h"

#include <cstdint>
#include <iterator>

namespace eng {

MainThreadQueue& MainThreadQueue::shared() {
    static MainThreadQueue* queue = new MainThreadQueue();
    return *queue;
}

void MainThreadQueue::post(std::function<void()> function) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(function));
}

size_t MainThreadQueue::drain() {
    std::vector<std::function<void()>> running;
    // Asked once per drain and before locking, so the budget function may itself use the queue.
    const size_t limit = budget_ ? budget_() : SIZE_MAX;
    {
        std::lock_guard lock(mutex_);
        if (limit >= pending_.size()) {
            running.swap(pending_);
        } else {
            // With five pending and a budget of 2, the first two move out and the other three stay
            // ahead of anything posted later.
            running.assign(std::make_move_iterator(pending_.begin()),
                           std::make_move_iterator(pending_.begin() + std::ptrdiff_t(limit)));
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(limit));
        }
    }
    // The mutex is free here, so a function can post again without a deadlock.
    for (auto& function : running) {
        function();
        ++ranCount_;
    }
    return running.size();
}

void MainThreadQueue::setDrainBudget(std::function<size_t()> budget) {
    budget_ = std::move(budget);
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

} // namespace eng
