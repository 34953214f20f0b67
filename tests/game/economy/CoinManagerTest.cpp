/*
 * Checks the player's stock of coins, hints, food, water and fast passes: its starting values, the
 * conversion of an old balance, spending, and who is told about a change. Amounts go in through
 * the manager or straight into the secure settings and are read back through the getters. Coin
 * changes are reported by the coin manager and hint changes by the hint store, so the fixture
 * listens to both. Unloading the settings stands for a restart and shows what was really stored.
 */
#include "game/economy/CoinManager.h"

#include "game/economy/CoinListener.h"
#include "game/economy/HintListener.h"
#include "game/economy/HintStore.h"
#include "game/storage/SecureSettings.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RewardRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace game;
using Shown = std::vector<std::pair<VirtualItemType, int>>;

namespace {

// One object serves both listener interfaces, so a test can see that a change reached one side and
// not the other.
struct CountingListener : CoinListener, HintListener {
    int coinChanges = 0;
    int hintChanges = 0;
    void onCoinChanged() override { ++coinChanges; }
    void onHintChanged() override { ++hintChanges; }
};

class CoinManagerTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        CoinManager::shared().addListener(&listener);
        HintStore::getInstance().addListener(&listener);
    }
    void TearDown() override {
        // Both registrations must go, since the manager and the hint store live on after the
        // listener is destroyed.
        CoinManager::shared().removeListener(&listener);
        HintStore::getInstance().removeListener(&listener);
        GameStorageFixture::TearDown();
    }
    // As after a restart: the store is read from its file again.
    static void restart() { SecureSettings::unload(); }

    CoinManager& coins = CoinManager::shared();
    CountingListener listener;
    testsupport::RewardRecorder rewards;
};

} // namespace

TEST_F(CoinManagerTest, AFreshInstallStartsWithTheDefaultStock) {
    // The later tests count from this stock, so a changed default also changes their expected
    // numbers.
    EXPECT_EQ(coins.getCoins(), 100);
    EXPECT_EQ(coins.getHints(), 3);
    EXPECT_EQ(coins.getFood(), 1);
    EXPECT_EQ(coins.getWater(), 1);
    EXPECT_EQ(coins.getFastPass(), 1);
}

TEST_F(CoinManagerTest, TheFirstVersionsBalanceIsConvertedOnce) {
    struct Case {
        int oldCoins;
        int storedCoins; // -1: none stored
        int expected;
    };
    // An old balance above zero is multiplied by ten and replaces the stored one: 7 with 500
    // stored gives 70, not 570. An old balance of zero or less converts nothing, so the stored 30
    // stays.
    for (Case c : {Case{7, -1, 70}, Case{7, 500, 70}, Case{0, 30, 30}, Case{0, -1, 100}, Case{-4, 30, 30}}) {
        SecureSettings::setInt(SecureSettings::kCoinsV1, c.oldCoins);
        if (c.storedCoins >= 0)
            SecureSettings::setInt(SecureSettings::kCoinsV2, c.storedCoins);
        // Makes the next getCoins start from the stored values, as the first launch after an
        // update would.
        restart();
        EXPECT_EQ(coins.getCoins(), c.expected) << "cc " << c.oldCoins << ", cc2 " << c.storedCoins;
        // A second read must not convert again, which would turn 70 into 700.
        EXPECT_EQ(coins.getCoins(), c.expected) << "converted only once";
        if (c.oldCoins > 0) {
            // Clearing the old key is what prevents a repeat: with 0 there, later launches find
            // nothing to convert.
            EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCoinsV1, -1), 0);
            EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCoinsV2, -1), c.expected);
        }
        SecureSettings::setInt(SecureSettings::kCoinsV1, 0);
        SecureSettings::setInt(SecureSettings::kCoinsV2, 100);
    }
}

TEST_F(CoinManagerTest, ASpendNeverTakesTheBalanceBelowZero) {
    struct Case {
        int balance;
        int spend;
        bool ok;
        int after;
    };
    // The pairs 49 and 50 lie on either side of a spend of 50. A negative spend is refused, since
    // subtracting -5 would add coins; a spend of 0 succeeds and still tells the listener once.
    for (Case c : {Case{49, 50, false, 49}, Case{50, 50, true, 0}, Case{120, 50, true, 70}, Case{0, 1, false, 0},
                   Case{10, -5, false, 10}, Case{10, 0, true, 10}}) {
        // Writes the balance behind the manager's back, which works because the manager reads the
        // store on each query.
        SecureSettings::setInt(SecureSettings::kCoinsV2, c.balance);
        listener.coinChanges = 0;
        EXPECT_EQ(coins.useCoins(c.spend), c.ok) << c.balance << " - " << c.spend;
        EXPECT_EQ(coins.getCoins(), c.after) << c.balance << " - " << c.spend;
        EXPECT_EQ(listener.coinChanges, c.ok ? 1 : 0) << c.balance << " - " << c.spend;
    }
    // The hint costs 50, which leaves 49, one coin short of another such price.
    SecureSettings::setInt(SecureSettings::kCoinsV2, 99);
    EXPECT_TRUE(coins.buyHint());
    EXPECT_FALSE(coins.buyFastPass()) << "49 left";
    restart();
    EXPECT_EQ(coins.getCoins(), 49) << "the balance is stored, not held";
}

TEST_F(CoinManagerTest, EveryGainIsCelebratedAndOnlyCoinsTellTheListeners) {
    struct Case {
        const char* name;
        std::function<void()> gain;
        std::function<int()> count;
        int before;
        VirtualItemType shown;
        int coinChanges;
        int hintChanges;
    };
    // Each row pairs a gain with the getter that should show it, so one loop serves all kinds.
    // Hints added through the coin manager must still reach the hint store's listeners, hence the
    // 1 in the last column.
    const Case cases[] = {
        {"coins", [&] { coins.addCoins(50); }, [&] { return coins.getCoins(); }, 100, kItemCoin, 1, 0},
        {"food", [&] { coins.addFood(5); }, [&] { return coins.getFood(); }, 1, kItemFood, 0, 0},
        {"water", [&] { coins.addWater(5); }, [&] { return coins.getWater(); }, 1, kItemWater, 0, 0},
        {"fast pass", [&] { coins.addFastPass(5); }, [&] { return coins.getFastPass(); }, 1, kItemTicket, 0, 0},
        {"hints", [&] { coins.addHints(5); }, [&] { return coins.getHints(); }, 3, kItemHint, 0, 1},
    };
    for (const Case& c : cases) {
        rewards.shown.clear();
        // Zeroes both counters by assignment. The object keeps its address, so its registrations
        // stay valid.
        listener = {};
        c.gain();
        const int gained = c.shown == kItemCoin ? 50 : 5;
        EXPECT_EQ(c.count(), c.before + gained) << c.name;
        EXPECT_EQ(rewards.shown, (Shown{{c.shown, gained}})) << c.name;
        EXPECT_EQ(listener.coinChanges, c.coinChanges) << c.name;
        EXPECT_EQ(listener.hintChanges, c.hintChanges) << c.name;
    }
    rewards.shown.clear();
    coins.addCoins(0);
    coins.addFood(-2);
    HintStore::getInstance().addHints(0);
    EXPECT_TRUE(rewards.shown.empty()) << "nothing gained, nothing celebrated";
    // 100 + 50 from the loop, with nothing from the zero. Food is likewise 1 + 5 = 6: the -2 was
    // ignored and not subtracted.
    EXPECT_EQ(coins.getCoins(), 150);
    EXPECT_EQ(coins.getFood(), 6);
}

TEST_F(CoinManagerTest, ItemsAreUsedOneAtATimeDownToZeroWithoutAnimation) {
    struct Case {
        const char* name;
        std::function<bool()> use;
        std::function<int()> count;
    };
    const Case cases[] = {
        {"food", [&] { return coins.useFood(); }, [&] { return coins.getFood(); }},
        {"water", [&] { return coins.useWater(); }, [&] { return coins.getWater(); }},
        {"fast pass", [&] { return coins.useFastPass(); }, [&] { return coins.getFastPass(); }},
    };
    for (const Case& c : cases) {
        // These three stocks start at 1, so the first use empties them and the second must be
        // refused without going below zero.
        EXPECT_TRUE(c.use()) << c.name;
        EXPECT_FALSE(c.use()) << c.name;
        EXPECT_EQ(c.count(), 0) << c.name;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(coins.useHint());
    EXPECT_FALSE(coins.useHint());
    EXPECT_EQ(coins.getHints(), 0);
    // The fourth, refused use sends no notice.
    EXPECT_EQ(listener.hintChanges, 3) << "only the hints that were used";
    EXPECT_EQ(listener.coinChanges, 0);
    EXPECT_TRUE(rewards.shown.empty());
    restart();
    // A stock of zero must be stored as a real value. Were it taken for a missing one, the
    // defaults would return and the sum would be 1 + 1 + 1 + 3 = 6.
    EXPECT_EQ(coins.getFood() + coins.getWater() + coins.getFastPass() + coins.getHints(), 0);
}
