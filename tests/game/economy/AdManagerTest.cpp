/*
 * Plays rewarded videos through the shared ad manager and checks what the player ends up with. A
 * test calls show for a unit, then takes the host's part by calling the exported entry points in a
 * chosen order. The outcome is read back from the coin and hint stores, the hook counters, the
 * reward listener and the host's recorded calls and events. The manager outlives each test, so the
 * fixture registers its listener and hooks in SetUp and removes them in TearDown.
 */
#include "game/economy/AdManager.h"

#include "game/bridge/HostCallbacks.h"
#include "game/economy/AdListener.h"
#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RewardRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game;

namespace {

struct RewardLog : AdListener {
    std::vector<int> units;
    void onRewardReceived(int unit) override { units.push_back(unit); }
};

// Replaces the game's hooks with counters, so a test can tell which effect a reward had without a
// puzzle on screen.
class AdManagerTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        ads.addListener(&log);
        previousHooks_ = installCounters();
    }
    void TearDown() override {
        // The listener comes off before the settling call below, so log records nothing from the
        // clean-up.
        ads.removeListener(&log);
        // Settles anything a test left playing, then puts the game's hooks back.
        ads.onRewardAdFailed();
        // The counting hooks capture this fixture. Left installed, they would point at a destroyed
        // object once the test ends.
        AdManager::installHooks(previousHooks_);
        GameStorageFixture::TearDown();
    }
    // Returns the hooks that were in place before, which SetUp keeps for TearDown to put back.
    AdManager::Hooks installCounters() {
        AdManager::Hooks hooks;
        hooks.showHintInPuzzle = [this] { ++puzzleHints; };
        hooks.revealPuzzle = [this] { ++reveals; };
        hooks.boostPetBack = [this] { ++boosts; };
        return AdManager::installHooks(hooks);
    }
    // The host's answers, through the exported entry points, in the order given.
    static void answer(const std::string& callbacks) {
        // Each letter is one callback, sent synchronously: "sx" is a start followed by a close. A
        // letter without a case is skipped silently, so a typo in a table would shorten the
        // sequence.
        for (char c : callbacks) {
            switch (c) {
            case 's':
                Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(0);
                break;
            case 'c':
                Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(0);
                break;
            case 'x':
                Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0);
                break;
            case 'f':
                Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(0);
                break;
            }
        }
    }
    int countEvents(const std::string& name) const { return host.countEvents(name); }

    AdManager& ads = AdManager::getInstance();
    testsupport::RecordingHost host;
    testsupport::RewardRecorder rewards;
    RewardLog log;
    int puzzleHints = 0;
    int reveals = 0;
    int boosts = 0;

private:
    AdManager::Hooks previousHooks_;
};

} // namespace

TEST_F(AdManagerTest, OnlyTheRewardedUnitsAskTheHostWhetherAVideoIsReady) {
    // Every unit is marked ready first, so a false for units 0 to 2 must come from the manager and
    // not from the host.
    for (int unit = 0; unit <= 16; ++unit)
        host.setAdReady(unit, true);
    for (int unit = 0; unit <= 16; ++unit)
        EXPECT_EQ(ads.isReady(unit), unit > 2) << unit;
    host.setAdReady(8, false);
    EXPECT_FALSE(ads.isReady(8));
    EXPECT_FALSE(ads.isEnabled());
    EXPECT_FALSE(ads.isBannerEnabled());
    EXPECT_FALSE(ads.showBanner());
    // The request still reaches the host although banners are disabled and showBanner returned
    // false.
    ads.hideBanner();
    EXPECT_EQ(host.callsNamed("hideBannerAd").size(), 1u);
    // 16 is the last unit with a name; the numbers on either side of the range give "unknown"
    // instead of reading outside it.
    EXPECT_STREQ(getAdUnitName(16), "hintBox");
    EXPECT_STREQ(getAdUnitName(17), "unknown");
    EXPECT_STREQ(getAdUnitName(-1), "unknown");
}

TEST_F(AdManagerTest, EachUnitGrantsItsOwnRewardOnceThenTellsTheListeners) {
    struct Case {
        int unit;
        int coins;  // coins gained
        int hints;  // hints gained
        int puzzleHints;
        int reveals;
        int boosts;
    };
    const Case cases[] = {
        {kAdHint, 0, 0, 1, 0, 0},      {kAdFolderGift, 0, 1, 0, 0, 0},  {kAdReveal, 0, 0, 0, 1, 0},
        {kAdBoostPetBack, 0, 0, 0, 0, 1}, {kAdCoins, 50, 0, 0, 0, 0}, {kAdFood, 0, 0, 0, 0, 0},
        {kAdWater, 0, 0, 0, 0, 0},     {kAdCheckinDouble, 0, 0, 0, 0, 0}, {kAdCheckinNext, 0, 0, 0, 0, 0},
        {kAdGameCoin, 50, 0, 0, 0, 0}, {kAdUnlockBig, 0, 0, 0, 0, 0}, {kAdTryPack, 0, 0, 0, 0, 0},
        {kAdHintBox, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Balances carry over from case to case, so gains are measured as differences. With 100
        // coins at the start, kAdCoins leads to 150 and kAdGameCoin, later in the table, to 200.
        const int coins = CoinManager::shared().getCoins();
        const int hints = HintStore::getInstance().getHints();
        puzzleHints = reveals = boosts = 0;
        log.units.clear();
        ads.show(c.unit);
        answer("scx");
        EXPECT_EQ(CoinManager::shared().getCoins() - coins, c.coins) << getAdUnitName(c.unit);
        EXPECT_EQ(HintStore::getInstance().getHints() - hints, c.hints) << getAdUnitName(c.unit);
        EXPECT_EQ(puzzleHints, c.puzzleHints) << getAdUnitName(c.unit);
        EXPECT_EQ(reveals, c.reveals) << getAdUnitName(c.unit);
        EXPECT_EQ(boosts, c.boosts) << getAdUnitName(c.unit);
        // Comparing with a one-element list checks both the unit reported and that it was reported
        // once. Units with zeros all along their row are covered by this line alone: their reward
        // is left to the listeners.
        EXPECT_EQ(log.units, std::vector<int>{c.unit}) << getAdUnitName(c.unit);
    }
    // The host's log is not cleared inside the loop, so these are totals over the whole table: one
    // showAd and one finish event per unit, but a single shop event for all of them.
    EXPECT_EQ(host.callsNamed("showAd").size(), std::size(cases));
    EXPECT_EQ(countEvents("Shop_free_coin_video_finish"), 1);
    EXPECT_EQ(countEvents("Reward_ad_finish"), int(std::size(cases)));
}

TEST_F(AdManagerTest, TheHostsCallbacksInAnyOrderGrantOnceOrNever) {
    struct Case {
        const char* callbacks; // s started, c completed, x closed, f failed
        int grants;
        int cancels;
        int failures;
    };
    // The first close or failure settles a video. A close grants if a completion came before it
    // and otherwise counts as a cancel; a failure grants nothing even after a completion. In
    // "scxcx" the first x grants, and the later c and x find nothing left to settle.
    const Case cases[] = {
        {"scx", 1, 0, 0},   // watched to the end
        {"cx", 1, 0, 0},    // no start reported
        {"sccx", 1, 0, 0},  // completion reported twice
        {"scxx", 1, 0, 0},  // closed twice
        {"scxcx", 1, 0, 0}, // a late completion and close of a video that was already settled
        {"sx", 0, 1, 0},    // closed early
        {"sxcx", 0, 1, 0},  // a completion after an early close grants nothing
        {"f", 0, 0, 1},     // could not play
        {"fcx", 0, 0, 1},   // callbacks after a failure are ignored
        {"scf", 0, 0, 1},   // a failure after completion: the video never closed, nothing granted
        {"scfx", 0, 0, 1},
        {"ff", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const int coins = CoinManager::shared().getCoins();
        log.units.clear();
        rewards.shown.clear();
        host.clear();
        ads.show(kAdCoins);
        // Playing starts with show itself, before the host has reported anything, which is why
        // "cx" can grant without a start.
        EXPECT_TRUE(ads.isPlaying());
        answer(c.callbacks);
        EXPECT_FALSE(ads.isPlaying()) << c.callbacks;
        // The reward is 50 coins per grant, so "sccx" must give 50 and not 100, and "scf" must
        // give 0.
        EXPECT_EQ(CoinManager::shared().getCoins() - coins, 50 * c.grants) << c.callbacks;
        EXPECT_EQ(int(log.units.size()), c.grants) << c.callbacks;
        EXPECT_EQ(int(rewards.shown.size()), c.grants) << c.callbacks;
        EXPECT_EQ(countEvents("Reward_ad_finish"), c.grants) << c.callbacks;
        EXPECT_EQ(countEvents("Reward_ad_cancel"), c.cancels) << c.callbacks;
        EXPECT_EQ(countEvents("Reward_ad_fail"), c.failures) << c.callbacks;
    }
    // Callbacks with no video asked for do nothing at all.
    const int coins = CoinManager::shared().getCoins();
    // Drops the events of the last case, so that the empty list below proves these stray callbacks
    // logged nothing.
    host.clear();
    answer("scx");
    EXPECT_EQ(CoinManager::shared().getCoins(), coins);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(AdManagerTest, ANewVideoTakesTheHostsCallbacksBackFromWhateverWasInstalled) {
    const nimbo::HostCallbacks game = nimbo::HostCallbacks::shared();
    // Blank callbacks stand for another owner having replaced the manager's. The reward below can
    // only arrive if show installs its own again.
    nimbo::HostCallbacks::shared() = nimbo::HostCallbacks();
    const int coins = CoinManager::shared().getCoins();
    ads.show(kAdGameCoin);
    answer("scx");
    EXPECT_EQ(CoinManager::shared().getCoins(), coins + 50);
    // The callbacks are shared by the whole process; later tests need the saved set back.
    nimbo::HostCallbacks::shared() = game;
}
