#include "engine/base/MainThreadQueue.h"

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
    {
        std::lock_guard lock(mutex_);
        running.swap(pending_);
    }
    for (auto& function : running)
        function();
    return running.size();
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

} // namespace eng
