#pragma once

#include <vector>

namespace game {

class CoinListener;

// The coin balance, kept in the secure settings store (read afresh on every query, never copied).
// Main thread.
class CoinManager {
public:
    static constexpr int kDefaultCoins = 100;

    static CoinManager& shared();

    // The stored balance; a new player starts with 100.
    int getCoins() const;
    // Spends `count` coins when the balance holds them (listeners told); false, and nothing changes,
    // when it does not.
    bool useCoins(int count);

    // Appends; removeListener removes every equal entry. Listeners are told in list order.
    void addListener(CoinListener* listener);
    void removeListener(CoinListener* listener);

private:
    CoinManager() = default;
    void notifyListeners();

    std::vector<CoinListener*> listeners_;
};

} // namespace game
