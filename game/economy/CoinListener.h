#pragma once

namespace game {

// Told when the player's coin balance changes.
class CoinListener {
public:
    virtual ~CoinListener() = default;
    virtual void onCoinChanged() = 0;
};

} // namespace game
