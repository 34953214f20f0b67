#pragma once

#include <vector>

namespace game {

class HintListener;

// The player's hints, kept as the secure settings integer "hs" (3 for a new player). No copy is held:
// every read goes to the store. A gain is celebrated with the reward animation. Single instance, main
// thread.
class HintStore {
public:
    static constexpr int kDefaultHints = 3;

    static HintStore& getInstance();

    int getHints() const;
    // One hint fewer when there is one (listeners told); false when there is none.
    bool useHint();
    // `count` more hints (a count below 1 changes nothing): the reward animation, then the listeners.
    void addHints(int count);

    // Appends; removeListener removes every equal entry. Listeners are told in list order.
    void addListener(HintListener* listener);
    void removeListener(HintListener* listener);

private:
    HintStore() = default;
    void notifyListeners();

    std::vector<HintListener*> listeners_;
};

} // namespace game
