/*
 * Plays through the daily gift calendar on a running scene: claiming today's gift, doubling it or
 * taking tomorrow's with a video, and the rules for opening it unasked. The claim count, the
 * balance and the time a calendar was last made live outside the dialog, so tests set them before
 * open() and read them back after a press. A video button needs two steps: press() asks for the
 * video, then watchVideo() reports how it ended. Days pass by advancing the clock.
 */
#include "game/shop/CheckInDialog.h"

#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/base/Settings.h"
#include "game/bridge/HostCallbacks.h"
#include "game/economy/AdManager.h"
#include "game/economy/CheckInManager.h"
#include "game/economy/CoinManager.h"
#include "game/shell/HomeScene.h"
#include "game/shop/CoinCounter.h"
#include "game/shop/FloatEntryButton.h"
#include "game/shop/ShopDialog.h"
#include "game/shop/ShopEntry.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/KPQButton.h"

#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

class CheckInSceneTest : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        auto& frames = eng::SpriteFrameCache::getInstance();
        // No splash runs before these tests, so the sheets it would have loaded are added by hand.
        frames.addSpriteFramesWithFile("res/v2.plist");
        frames.addSpriteFramesWithFile("res/shop.plist");
        frames.addSpriteFramesWithFile("res/home.plist"); // the floating gift box
        // The creation time outlives a dialog; left over from another test, it would hold back the
        // calendar for an hour.
        CheckInDialog::resetCreationTime();
        app->runScene(eng::Scene::create());
        app->tick();
    }
    void TearDown() override {
        // Ends a reward video that a test left unanswered, since the ad manager is shared by all
        // tests.
        AdManager::getInstance().onRewardAdFailed();
        CheckInDialog::resetCreationTime();
        ShellSceneFixture::TearDown();
    }
    // Shows a calendar and returns the one that is not dismissed; a dismissed one may still be
    // among the scene's children. Callers keep the result in a RefPtr because a claim can close
    // the dialog while they still examine it.
    CheckInDialog* open() {
        showCheckIn();
        app->advance(0.5);
        for (const auto& child : app->runningScene()->getChildren())
            if (auto* dialog = dynamic_cast<CheckInDialog*>(child.get()); dialog && !dialog->isDismissed())
                return dialog;
        ADD_FAILURE() << "no calendar";
        return nullptr;
    }
    void press(KPQButton* button) {
        ASSERT_NE(button, nullptr);
        tapNode(button);
        app->advance(0.5); // past the guard against the second tap of a double tap
    }
    // Needs a video already asked for by a press; false stands for a player who closes it early.
    void watchVideo(bool toTheEnd) {
        testsupport::answerRewardVideo(toTheEnd);
        app->advance(0.5);
    }
    int countEvents(const std::string& name) const { return host.countEvents(name); }
    // Gives the first argument of the latest showAd call, or an empty string when no ad was asked
    // for.
    std::string lastAd() const {
        auto calls = host.callsNamed("showAd");
        return calls.empty() ? "" : calls.back().args.at(0);
    }
    CheckInManager& checkIn = CheckInManager::shared();
};

} // namespace

TEST_F(CheckInSceneTest, OkClaimsTodaysGiftAndTheCalendarMovesOn) {
    eng::RefPtr<CheckInDialog> dialog(open());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(countEvents("Daily_gift_show"), 1);
    // Cells count from 0 and days from 1, so cell 14 is day 15.
    EXPECT_EQ(dialog->getCellText(0), "Today");
    EXPECT_EQ(dialog->getCellText(1), "Day 2");
    EXPECT_EQ(dialog->getCellText(14), "Day 15");
    EXPECT_EQ(dialog->getFooterText(), "Today");
    ASSERT_NE(dialog->getOkButton(), nullptr);
    ASSERT_NE(dialog->getDoubleButton(), nullptr);
    // Tomorrow's gift is offered only once today's is claimed; until then the footer has the OK
    // and double buttons.
    EXPECT_EQ(dialog->getNextDayButton(), nullptr);

    KPQButton* ok = dialog->getOkButton();
    // The button's centre is worked out before the first tap, because the claim destroys the
    // button and the second tap must hit the same spot.
    const eng::Vec2 okAt =
        ok->convertToWorldSpace({ok->getContentSize().width / 2, ok->getContentSize().height / 2});
    app->tap(okAt); // the claim rebuilds the footer: `ok` is gone after this tap
    app->tap(okAt); // the second tap of a double tap lands on the new footer's button and does nothing
    app->advance(0.5);
    EXPECT_EQ(CoinManager::shared().getHints(), 4) << "day 1: a hint";
    // One step on, not two: the double tap made a single claim.
    EXPECT_EQ(checkIn.getTodayIndex(), 1);
    EXPECT_EQ(countEvents("Daily_gift_collect"), 1);
    EXPECT_TRUE(host.callsNamed("showAd").empty());
    EXPECT_EQ(dialog->getCellText(0), "Claimed");
    EXPECT_EQ(dialog->getCellText(1), "Next Day");
    EXPECT_EQ(dialog->getFooterText(), "Next Day");
    EXPECT_EQ(dialog->getOkButton(), nullptr);
    EXPECT_NE(dialog->getNextDayButton(), nullptr);
}

TEST_F(CheckInSceneTest, TheDoubleVideoDoublesOnlyWhenWatchedToTheEnd) {
    // A stored count of 1 means that day 1 is claimed, so today is cell 1.
    SecureSettings::setInt(SecureSettings::kCheckInCount, 1); // day 2: 5 coins
    eng::RefPtr<CheckInDialog> dialog(open());
    ASSERT_TRUE(dialog);
    press(dialog->getDoubleButton());
    EXPECT_EQ(lastAd(), "11");
    EXPECT_EQ(countEvents("Daily_gift_double_watch"), 1);
    watchVideo(false);
    // Still the starting balance of 100: an abandoned video neither pays nor uses up today's
    // claim, and the button stays for another try.
    EXPECT_EQ(CoinManager::shared().getCoins(), 100);
    EXPECT_EQ(dialog->getCellText(1), "Today") << "left as it was";
    ASSERT_NE(dialog->getDoubleButton(), nullptr);

    press(dialog->getDoubleButton());
    watchVideo(true);
    // 100 + 2 × 5 = 110. The doubled gift counts as today's claim, and the calendar stays open.
    EXPECT_EQ(CoinManager::shared().getCoins(), 110);
    EXPECT_EQ(countEvents("Daily_gift_doubled"), 1);
    EXPECT_EQ(dialog->getCellText(1), "Claimed");
    EXPECT_FALSE(dialog->isDismissed());
}

TEST_F(CheckInSceneTest, TheNextDayVideoClaimsTomorrowsGiftAndClosesTheCalendar) {
    // Day 1 is claimed without the dialog, so the calendar opens with its next-day button. That
    // gift is a hint, which leaves the coins at 100.
    ASSERT_TRUE(checkIn.checkIn(false));
    eng::RefPtr<CheckInDialog> dialog(open());
    ASSERT_TRUE(dialog);
    press(dialog->getNextDayButton());
    EXPECT_EQ(lastAd(), "12");
    watchVideo(true);
    EXPECT_EQ(CoinManager::shared().getCoins(), 105) << "day 2's 5 coins";
    EXPECT_FALSE(checkIn.allowCheckNextDay());
    EXPECT_EQ(countEvents("Daily_gift_next_day_collect"), 1);
    // Unlike the doubling video, this one closes the calendar, as no claim is left for today.
    EXPECT_TRUE(dialog->isDismissed());

    // A calendar opened again today offers nothing more.
    dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getOkButton(), nullptr);
    EXPECT_EQ(dialog->getDoubleButton(), nullptr);
    EXPECT_EQ(dialog->getNextDayButton(), nullptr);
}

TEST_F(CheckInSceneTest, TheFifteenthGiftStartsTheCalendarAgain) {
    // With 14 gifts claimed, cell 13 is the last claimed one and cell 14 is today's.
    SecureSettings::setInt(SecureSettings::kCheckInCount, 14);
    eng::RefPtr<CheckInDialog> dialog(open());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getCellText(13), "Claimed");
    EXPECT_EQ(dialog->getCellText(14), "Today");
    press(dialog->getOkButton());
    // 100 + 15 coins from the last gift.
    EXPECT_EQ(CoinManager::shared().getCoins(), 115);
    // The count goes from 14 back to 0 instead of on to 15, so cell 0 is now the next day's gift.
    EXPECT_EQ(checkIn.getTodayIndex(), 0);
    EXPECT_EQ(dialog->getCellText(0), "Next Day");
    for (int i = 1; i < CheckInManager::kDays; ++i)
        EXPECT_EQ(dialog->getCellText(i), "Day " + std::to_string(i + 1)) << "every cell unclaimed again";
}

TEST_F(CheckInSceneTest, TheCalendarOpensByItselfOnlyWhenEveryRuleAllows) {
    const int64_t now = eng::Clock::nowSeconds();
    host.setAdReady(kAdCheckinDouble, true);
    // Two hours are 7200 seconds: 7100 is too early, and exactly 7200 is enough. The other rules
    // already hold here, so each check below turns on the one rule just changed.
    Settings::set(Settings::kFirstLaunchTime, int(now - 7100));
    EXPECT_FALSE(CheckInDialog::isReady()) << "within two hours of the first launch";
    Settings::set(Settings::kFirstLaunchTime, int(now - 7200));
    EXPECT_TRUE(CheckInDialog::isReady());
    host.setAdReady(kAdCheckinDouble, false);
    EXPECT_FALSE(CheckInDialog::isReady()) << "the doubling video is not ready";
    host.setAdReady(kAdCheckinDouble, true);

    // Opening a calendar records its creation time, which starts the one-hour pause.
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(CheckInDialog::isReady()) << "a calendar was made less than an hour ago";
    // Exactly an hour is enough to end the pause.
    eng::Clock::advance(3600);
    EXPECT_TRUE(isCheckInReady());
    ASSERT_TRUE(checkIn.checkIn(false));
    EXPECT_FALSE(CheckInDialog::isReady()) << "already claimed today";
    // A day later both the claim and the pause are out of the way, and the calendar is ready
    // again.
    eng::Clock::advance(24 * 3600);
    EXPECT_TRUE(CheckInDialog::isReady());
}

TEST_F(CheckInSceneTest, TheBalanceOpensTheShopAndBackCloses) {
    eng::RefPtr<CheckInDialog> dialog(open());
    ASSERT_TRUE(dialog);
    press(dialog->getCounter());
    bool shopOpen = false;
    for (const auto& child : app->runningScene()->getChildren())
        shopOpen |= dynamic_cast<ShopDialog*>(child.get()) != nullptr;
    EXPECT_TRUE(shopOpen);
    for (const auto& child : app->runningScene()->getChildren())
        if (auto* shop = dynamic_cast<ShopDialog*>(child.get()))
            shop->dismiss();
    // Gives the shop time to close before the calendar's back button, which lies beneath it, is
    // tapped.
    app->advance(0.5);
    press(dialog->getBackButton());
    EXPECT_TRUE(dialog->isDismissed());
}

TEST_F(CheckInSceneTest, TheFloatingGiftBoxOpensTheCalendarUntilTheDaysClaimsAreUsedUp) {
    // The reference keeps the box alive after it leaves the scene, so that its missing parent can
    // be checked at the end.
    eng::RefPtr<eng::Node> box(createCheckInEntry());
    ASSERT_TRUE(box);
    app->runningScene()->addChild(box.get(), FloatEntryButton::kZOrder);
    box->setPosition(600.f, 900.f);
    app->advance(0.2);
    tapNode(box.get());
    app->advance(0.5);
    EXPECT_EQ(countEvents("Daily_gift_click"), 1);
    eng::RefPtr<CheckInDialog> dialog(nullptr);
    for (const auto& child : app->runningScene()->getChildren())
        if (auto* calendar = dynamic_cast<CheckInDialog*>(child.get()))
            dialog = calendar;
    ASSERT_TRUE(dialog);
    // Today's claim uses the first of the two claims a day allows; the next-day video below uses
    // the second.
    press(dialog->getOkButton());
    EXPECT_EQ(box->getParent(), app->runningScene()) << "one claim is left today";
    press(dialog->getNextDayButton());
    watchVideo(true);
    EXPECT_EQ(box->getParent(), nullptr) << "the box goes with the day's last claim";
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(createCheckInEntry(), nullptr) << "and does not come back today";
    // A new day brings new claims, so an entry is made again.
    eng::Clock::advance(24 * 3600);
    EXPECT_NE(createCheckInEntry(), nullptr);
}

TEST_F(CheckInSceneTest, TheHomeOpensTheCalendarByItselfWhenItIsReady) {
    const int64_t now = eng::Clock::nowSeconds();
    host.setAdReady(kAdCheckinDouble, true);
    auto calendarsOnScreen = [this] {
        int count = 0;
        for (const auto& child : app->runningScene()->getChildren())
            count += dynamic_cast<CheckInDialog*>(child.get()) != nullptr;
        return count;
    };
    // 600 seconds fall short of the two hours and 10800 exceed them. The creation time is reset in
    // each round, so only the first-launch rule decides.
    for (auto [sinceFirstLaunch, opens] : {std::pair{600, false}, std::pair{3 * 3600, true}}) {
        Settings::set(Settings::kFirstLaunchTime, int(now - sinceFirstLaunch));
        CheckInDialog::resetCreationTime();
        app->runScene(HomeScene::create(nlohmann::json::object()));
        app->advance(1.0);
        EXPECT_EQ(calendarsOnScreen(), opens ? 1 : 0) << sinceFirstLaunch;
    }
    // Back on the home a little later: not again within the hour.
    app->runScene(HomeScene::create(nlohmann::json::object()));
    // The creation time is not reset this time. The last calendar is about a second old, so the
    // one-hour pause alone keeps a new one away: the first launch is still three hours back, the
    // video is ready and today is unclaimed.
    app->advance(1.0);
    EXPECT_EQ(calendarsOnScreen(), 0);
}
