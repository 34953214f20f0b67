#pragma once

#include <vector>

namespace game {

class CoinListener;

// The coin balance and the counts of food, water and fast passes, kept in the secure settings store
// (read afresh on every query, never copied), so every screen sees the same numbers and they survive a
// restart. Gains are celebrated with the reward animation; only coin changes are told to the listeners.
// A spend never takes a count below zero: it fails and changes nothing. Main thread.
//
// The first version of the game kept coins under "cc" at a tenth of today's value; a balance found there
// is converted once (ten times it replaces "cc2", and "cc" becomes 0).
class CoinManager {
public:
    static constexpr int kDefaultCoins = 100;
    static constexpr int kDefaultItems = 1; // food, water and fast passes of a new player
    // What a hint, a meal, a drink or a trip boost costs in coins.
    static constexpr int kItemPrice = 50;

    static CoinManager& shared();

    // The stored balance; a new player starts with 100.
    int getCoins() const;
    // Spends `count` coins when the balance holds them (listeners told); false, and nothing changes,
    // when it does not or `count` is negative.
    bool useCoins(int count);
    // `count` more coins (a count below 1 changes nothing): the reward animation, then the listeners.
    void addCoins(int count);

    int getFood() const;
    int getWater() const;
    int getFastPass() const;
    // `count` more of the item with its reward animation (a count below 1 changes nothing); no listener is
    // told.
    void addFood(int count);
    void addWater(int count);
    void addFastPass(int count);
    // One item fewer when there is one; false when there is none. No animation, no listener.
    bool useFood();
    bool useWater();
    bool useFastPass();

    // 50 coins for a hint or a trip boost; the caller gives what was bought.
    bool buyHint() { return useCoins(kItemPrice); }
    bool buyFastPass() { return useCoins(kItemPrice); }

    // The hint store's count, forwarded.
    int getHints() const;
    void addHints(int count);
    bool useHint();

    // Appends; removeListener removes every equal entry. Listeners are told in list order.
    void addListener(CoinListener* listener);
    void removeListener(CoinListener* listener);

private:
    CoinManager();
    // Converts a balance of the first version still in the store.
    static void transformV1();
    void notifyListeners();

    std::vector<CoinListener*> listeners_;
};

} // namespace game
