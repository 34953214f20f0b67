#include "game/economy/CoinManager.h"

#include "game/storage/SecureSettings.h"

namespace game {

CoinManager& CoinManager::shared() {
    static CoinManager instance;
    return instance;
}

int CoinManager::getCoins() const {
    return SecureSettings::getInt(SecureSettings::kCoinsV2, kDefaultCoins);
}

} // namespace game
