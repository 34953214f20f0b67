#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace game {

// A list of listeners (not owned). notify() walks a copy of the list and skips a listener that left the
// live list meanwhile, so a listener may remove itself or others while it is being told.
template <typename Listener>
class Obserable {
public:
    // Appends; the same listener added twice is told twice.
    void addListener(Listener* listener) { listeners_.push_back(listener); }
    // Removes every entry equal to `listener`.
    void removeListener(Listener* listener) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }
    bool hasListener(Listener* listener) const {
        return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
    }
    size_t getListenerCount() const { return listeners_.size(); }

    void notify(const std::function<void(Listener*)>& call) {
        const std::vector<Listener*> copy = listeners_;
        for (Listener* listener : copy)
            if (hasListener(listener))
                call(listener);
    }

private:
    std::vector<Listener*> listeners_;
};

} // namespace game
