#include "game/economy/CoinManager.h"

#include "game/economy/CoinListener.h"
#include "game/storage/SecureSettings.h"

#include <algorithm>

namespace game {

CoinManager& CoinManager::shared() {
    static CoinManager* instance =
        new CoinManager(); // never destroyed: listeners may outlive static teardown
    return *instance;
}

int CoinManager::getCoins() const {
    return SecureSettings::getInt(SecureSettings::kCoinsV2, kDefaultCoins);
}

bool CoinManager::useCoins(int count) {
    const int coins = getCoins();
    if (count < 0 || coins < count)
        return false;
    SecureSettings::setInt(SecureSettings::kCoinsV2, coins - count);
    notifyListeners();
    return true;
}

void CoinManager::addListener(CoinListener* listener) {
    listeners_.push_back(listener);
}

void CoinManager::removeListener(CoinListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CoinManager::notifyListeners() {
    auto listeners = listeners_; // a listener may remove itself while being told
    for (CoinListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->onCoinChanged();
}

} // namespace game
