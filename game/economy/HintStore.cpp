#include "game/economy/HintStore.h"

#include "game/storage/SecureSettings.h"

namespace game {

HintStore& HintStore::getInstance() {
    static HintStore instance;
    return instance;
}

int HintStore::getHints() const {
    return SecureSettings::getInt(SecureSettings::kHints, kDefaultHints);
}

} // namespace game
