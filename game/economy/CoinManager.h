#pragma once

namespace game {

// The coin balance, kept in the secure settings store (read afresh on every query, never copied).
// Main thread.
class CoinManager {
public:
    static constexpr int kDefaultCoins = 100;

    static CoinManager& shared();

    // The stored balance; a new player starts with 100.
    int getCoins() const;

private:
    CoinManager() = default;
};

} // namespace game
