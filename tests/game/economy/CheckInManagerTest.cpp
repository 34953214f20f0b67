/*
 * Claims daily gifts under a clock the tests move by hand, and checks which gift comes next and
 * how many claims a day allows. The position in the gift cycle moves with claims and not with
 * days, while the limit of two claims belongs to the calendar day. Each claim is followed from the
 * manager into the player's stock and the recorded reward animations. Index and daily count live
 * in the secure settings, so some tests read, overwrite or unload that store directly.
 */
#include "game/economy/CheckInManager.h"

#include "engine/base/Clock.h"
#include "game/economy/CheckInListener.h"
#include "game/economy/CoinManager.h"
#include "game/storage/SecureSettings.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RewardRecorder.h"

#include <gtest/gtest.h>

using namespace game;
using Shown = std::vector<std::pair<VirtualItemType, int>>;

namespace {

// In seconds, the unit the test clock is advanced by.
constexpr double kDay = 24 * 3600;

// Counts the notices sent when a day's last permitted claim has been made; a first claim sends
// none.
struct FinishedCounter : CheckInListener {
    int finished = 0;
    void onCheckInFinished() override { ++finished; }
};

class CheckInManagerTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        checkIn.addListener(&listener);
    }
    void TearDown() override {
        checkIn.removeListener(&listener);
        GameStorageFixture::TearDown();
    }
    // The count the player holds of an item.
    static int holding(VirtualItemType type) {
        CoinManager& coins = CoinManager::shared();
        switch (type) {
        case kItemCoin:
            return coins.getCoins();
        case kItemTicket:
            return coins.getFastPass();
        case kItemFood:
            return coins.getFood();
        case kItemWater:
            return coins.getWater();
        case kItemHint:
            return coins.getHints();
        }
        // Reached only by a type without a case above. No real stock is expected to be -1, so a
        // new gift type missing from the switch shows up in the comparisons.
        return -1;
    }

    CheckInManager& checkIn = CheckInManager::shared();
    FinishedCounter listener;
    testsupport::RewardRecorder rewards;
};

} // namespace

TEST_F(CheckInManagerTest, EachClaimGivesTheNextGiftOfTheCycleWhateverDaysWereSkipped) {
    EXPECT_EQ(checkIn.getTodayIndex(), 0);
    EXPECT_FALSE(checkIn.isTodayChecked());
    EXPECT_TRUE(checkIn.allowCheckNextDay());
    const std::vector<DailyGift> expected = {
        {kItemHint, 1},  {kItemCoin, 5},   {kItemCoin, 10}, {kItemFood, 1},  {kItemWater, 1},
        {kItemHint, 1},  {kItemHint, 2},   {kItemTicket, 1}, {kItemFood, 1}, {kItemWater, 1},
        {kItemCoin, 10}, {kItemTicket, 1}, {kItemFood, 1},  {kItemWater, 1}, {kItemCoin, 15},
    };
    ASSERT_EQ(checkIn.getItems(), expected);
    // Sixteen claims on days that are 1, 2, 3 ... apart: the cycle goes round once and starts again.
    for (int claim = 0; claim <= CheckInManager::kDays; ++claim) {
        // The step runs 1, 2, 3, 1, ... days. If skipped days moved the cycle, the gift would
        // already differ from the table at the second claim.
        eng::Clock::advance(kDay * (1 + claim % 3));
        // The modulo covers the sixteenth claim: claim 15 expects entry 0 again, one hint.
        const DailyGift gift = expected[size_t(claim % CheckInManager::kDays)];
        EXPECT_EQ(checkIn.getItemToday(), gift) << claim;
        // Taken before each claim because the same stock is fed several times in one cycle; coins,
        // for example, come at entries 1, 2, 10 and 14.
        const int before = holding(gift.type);
        rewards.shown.clear();
        ASSERT_TRUE(checkIn.checkIn(false)) << claim;
        EXPECT_EQ(holding(gift.type), before + gift.count) << claim;
        EXPECT_EQ(rewards.shown, (Shown{{gift.type, gift.count}})) << claim;
        EXPECT_EQ(checkIn.getTodayIndex(), (claim + 1) % CheckInManager::kDays) << claim;
        EXPECT_TRUE(checkIn.isTodayChecked());
        EXPECT_TRUE(checkIn.allowCheckNextDay()) << "one claim a day leaves the second";
    }
    EXPECT_EQ(listener.finished, 0);
}

TEST_F(CheckInManagerTest, AVideoDoublesTheGiftAndASecondClaimEndsTheDay) {
    ASSERT_TRUE(checkIn.checkIn(false)); // day 1: a hint
    eng::Clock::advance(kDay);
    // The second gift is 5 coins, so doubling takes the starting 100 to 110. The animation must
    // show the doubled 10 as well.
    ASSERT_TRUE(checkIn.checkIn(true)); // day 2 doubled: 10 coins
    EXPECT_EQ(CoinManager::shared().getCoins(), 110);
    EXPECT_EQ(rewards.shown.back(), (std::pair{kItemCoin, 10}));

    eng::Clock::advance(3600);
    // The index has moved on to the third gift, 10 coins, given here without doubling: 110 becomes
    // 120.
    ASSERT_TRUE(checkIn.checkIn(false)); // the next day's gift on the same day: 10 coins
    EXPECT_EQ(CoinManager::shared().getCoins(), 120);
    EXPECT_FALSE(checkIn.allowCheckNextDay());
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCheckInCountToday, 0), 2);

    // A refused claim must leave everything alone: no animation, the index still at 3 and no
    // second notice to the listener.
    const size_t shown = rewards.shown.size();
    EXPECT_FALSE(checkIn.checkIn(true)) << "a third claim on one day is refused";
    EXPECT_EQ(rewards.shown.size(), shown);
    EXPECT_EQ(checkIn.getTodayIndex(), 3);
    EXPECT_EQ(listener.finished, 1);

    SecureSettings::unload(); // a restart keeps the day's claims
    EXPECT_FALSE(checkIn.allowCheckNextDay());
    eng::Clock::advance(kDay);
    EXPECT_TRUE(checkIn.allowCheckNextDay());
    EXPECT_FALSE(checkIn.isTodayChecked());
}

TEST_F(CheckInManagerTest, AClaimJustBeforeMidnightAndOneJustAfterAreTwoDays) {
    // Half a minute before local midnight, with both claims of the day used up.
    eng::Clock::setNow(double(localTime(2026, 3, 10, 23, 59, 30)));
    ASSERT_TRUE(checkIn.checkIn(false));
    ASSERT_TRUE(checkIn.checkIn(false));
    EXPECT_FALSE(checkIn.allowCheckNextDay());
    // The clock now reads 00:00:30 on the next date. Only sixty seconds have passed, so claims
    // must open by calendar day and not after 24 hours.
    eng::Clock::advance(60);
    EXPECT_TRUE(checkIn.allowCheckNextDay());
    ASSERT_TRUE(checkIn.checkIn(false));
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kCheckInCountToday, 0), 1) << "the count restarts";
    EXPECT_TRUE(checkIn.allowCheckNextDay());
}

TEST_F(CheckInManagerTest, AStoredIndexOutsideTheTableStartsTheCycleAgain) {
    // 15 is the first index past the fifteen gifts, so it tests the upper bound exactly. No claim
    // is made here: reading alone has to fall back to the first gift.
    for (int stored : {-3, 15, 900}) {
        SecureSettings::setInt(SecureSettings::kCheckInCount, stored);
        EXPECT_EQ(checkIn.getTodayIndex(), 0) << stored;
        EXPECT_EQ(checkIn.getItemToday(), (DailyGift{kItemHint, 1})) << stored;
    }
}
