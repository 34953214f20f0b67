#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace game {

// A list of listeners (not owned). notify walks a copy taken when it starts and calls only those still
// registered at their turn, so a listener may remove itself or others while being told.
template <typename T>
class Obserable {
public:
    void addListener(T* listener) { listeners_.push_back(listener); }
    void removeListener(T* listener) {
        auto it = std::find(listeners_.begin(), listeners_.end(), listener);
        if (it != listeners_.end())
            listeners_.erase(it);
    }
    void notify(const std::function<void(T*)>& fn) {
        const std::vector<T*> snapshot = listeners_;
        for (T* listener : snapshot)
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
                fn(listener);
    }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<T*> listeners_;
};

} // namespace game
