/*
 * Reads and writes the hint count straight in the secure settings and tells listeners after each
 * change, once the new value is stored.
 */
#include "game/economy/HintStore.h"

#include "game/economy/HintListener.h"
#include "game/economy/VirtualItem.h"
#include "game/storage/SecureSettings.h"

#include <algorithm>

namespace game {

HintStore& HintStore::getInstance() {
    static HintStore* store = new HintStore(); // never destroyed: listeners may outlive static teardown
    return *store;
}

int HintStore::getHints() const {
    return SecureSettings::getInt(SecureSettings::kHints, kDefaultHints);
}

// Fails at 0 without writing or telling anyone, so the count never drops below zero here.
bool HintStore::useHint() {
    int hints = getHints();
    if (hints < 1)
        return false;
    SecureSettings::setInt(SecureSettings::kHints, hints - 1);
    notifyListeners();
    return true;
}

void HintStore::addHints(int count) {
    if (count < 1)
        return;
    // A new player has no stored value, so the default counts: adding 1 stores 3 + 1 = 4.
    SecureSettings::setInt(SecureSettings::kHints, getHints() + count);
    RewardCelebration::celebrate(kItemHint, count);
    notifyListeners();
}

void HintStore::addListener(HintListener* listener) {
    listeners_.push_back(listener);
}

void HintStore::removeListener(HintListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Walks a copy so the list may change during the round; a listener removed meanwhile is skipped,
// and one added meanwhile waits for the next change.
void HintStore::notifyListeners() {
    auto listeners = listeners_; // a listener may remove itself while being told
    for (HintListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->onHintChanged();
}

} // namespace game
