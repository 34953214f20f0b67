/*
 * Drives the daily calendar as a player would, offline and at a fixed date. The fixture writes an
 * archive and its month lists into the writable directory, sets the clock, and lets a test open
 * the scene, tap nodes and advance the app before it reads back views, locks, balances and host
 * calls. Packs, levels, progress and coins sit in singletons that outlive a scene, so the files
 * must be written before the stores first read them, and the stores must be unloaded when a file
 * changes later or a restart is to be imitated.
 */
#include "game/daily/DailyScene.h"

#include "game/base/Settings.h"
#include "game/bridge/HostCallbacks.h"
#include "game/daily/DailyDialog.h"
#include "game/daily/DailyEntry.h"
#include "game/daily/DailyEntryButton.h"
#include "game/daily/DailyRewardDialog.h"
#include "game/daily/DayView.h"
#include "game/daily/MonthPageView.h"
#include "game/daily/MonthView.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/PackStore.h"
#include "game/library/StateManager.h"
#include "game/model/LevelDataInternal.h"
#include "game/play/GameScene.h"
#include "game/shell/GameWiring.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LevelThumb.h"
#include "game/ui/SceneStack.h"

#include "tests/support/PuzzleLevels.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

// A month's list reply of `count` levels, newest first: day d is id base + d.
std::string monthReply(int base, int count) {
    std::string text = R"({"levels": [)";
    // Counts down so that the newest id comes first: monthReply(261200, 23) runs from 261223 to
    // 261201. Day 1 closes without a comma, which keeps the JSON valid, and a count of 0 gives an
    // empty list.
    for (int day = count; day >= 1; --day)
        text += "{\"id\": " + std::to_string(base + day) + (day > 1 ? "}, " : "}");
    return text + "]}";
}

// The last two digits are left free for the day, so the ids of different months cannot meet:
// November ends at 261130 and December begins at 261201.
constexpr int kDecember = 261200, kNovember = 261100, kAugust = 260800;

// The calendar on 23 December 2026 (a Wednesday) with three cached months: December so far (23 days),
// November (from a Sunday, 30 days) and August (from a Saturday, 31 days). No server can be reached.
class DailySceneTest : public testsupport::ShellSceneFixture {
protected:
    // A file of the game's writable directory (the headless app chooses it).
    static std::string gamePath(const std::string& name) {
        return eng::FileUtils::getInstance().getWritablePath() + name;
    }
    // The stores are emptied first because they are shared by the whole process, and a test must
    // read its own files instead of the months of the one before. The clock is set before a test
    // can ask for today's level.
    void SetUp() override {
        ShellSceneFixture::SetUp();
        PackStore::unload();
        LevelManager::unload();
        auto& frames = eng::SpriteFrameCache::getInstance();
        for (const char* sheet : {"res/v2.plist", "res/shop.plist", "res/home.plist", "res/done.plist", "res/gallery.plist", "res/pet2.plist"})
            frames.addSpriteFramesWithFile(sheet);
        DailyScene::loadSheet();
        eng::Clock::setNow(double(localTime(2026, 12, 23, 12)));
        // A blank scene runs from the start, so a test that shows a dialog without opening the
        // calendar still has a running scene.
        app->runScene(eng::Scene::create());
        app->tick();
    }
    // The ad manager outlives the test, so a video request left open, say by an ASSERT that
    // stopped a test between the request and its callbacks, is answered with a failure here. The
    // fixture lets go of its scene before the stores are emptied, since the views refer to packs
    // and levels.
    void TearDown() override {
        AdManager::getInstance().onRewardAdFailed();
        scene_ = nullptr;
        SceneStack::clear();
        PackStore::unload();
        LevelManager::unload();
        ShellSceneFixture::TearDown();
    }
    // A failed ASSERT leaves only the function it stands in, which must return void. The calling
    // test goes on and fails later where it needs the file.
    void writeFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(gamePath(name), text));
    }
    void writeArchive() {
        // The order here fixes the indices used with pack(): 0 is December, 1 November and 2
        // August. The counts must agree with the lists written below.
        writeFile("dailya.json", R"({"archives": [{"month": "2026-12", "count": 23}, {"month": "2026-11", "count": 30},
            {"month": "2026-08", "count": 31}]})");
        writeFile("2026-12", monthReply(kDecember, 23));
        writeFile("2026-11", monthReply(kNovember, 30));
        writeFile("2026-08", monthReply(kAugust, 31));
    }
    // Returns a borrowed pointer that must not be used after PackStore::unload(). ASSERT cannot be
    // used in a function that returns a value, so a bad index is recorded with ADD_FAILURE and
    // gives null. A negative index becomes a huge size_t and is caught by the same comparison.
    DailyPack* pack(int index) {
        const auto& packs = PackStore::shared().getPacks(PuzzlePack::kDaily);
        if (size_t(index) >= packs.size()) {
            ADD_FAILURE() << "the archive holds " << packs.size() << " months; file: "
                          << eng::FileUtils::getInstance().readText(gamePath("dailya.json")).value_or("<none>");
            return nullptr;
        }
        return packs[size_t(index)].get();
    }
    // Gives every level of the month a two-frame picture, as if it had been loaded. The days are walked
    // through getLevelAtDay, which reads the month's list from its cache first (its count alone does not).
    void attachPictures(DailyPack* month) {
        eng::RefPtr<LevelData> picture(testsupport::makeLevel(
            {{{0, 0, {3, 5}}, {1, 0, {3, 5}}}, {{0, 1, {4, 6}}, {1, 1, {4, 6}}}}, 0.25f));
        // Without this check an empty month would pass through the loop with no turn at all, and
        // the test would fail later for want of a picture.
        ASSERT_NE(month->getLevelAtDay(1), nullptr) << "the month has no levels to give pictures";
        // Ends at the first day without a level, so December stops at day 24. This relies on the
        // listed days running from 1 without a gap.
        for (int day = 1; LevelData* level = month->getLevelAtDay(day); ++day) {
            level->data = LevelDataInternal::create();
            level->data->shapes = picture->data->shapes;
            level->data->speed = picture->data->speed;
        }
    }
    static void finish(LevelData* level) { StateManager::getInstance().setFinished(level, 42.f, false); }
    // Without a page the scene chooses for itself: the month of today, or the one with a newly
    // finished day. The returned pointer is kept alive by scene_, so it holds until the next
    // open(). The advance is kept to 0.1 seconds because the finished month test must still catch
    // its day in mid-pop.
    DailyScene* open(size_t page = DailyScene::kNoPage) {
        scene_ = DailyScene::create(page);
        app->runScene(scene_.get());
        app->advance(0.1);
        return scene_.get();
    }
    // Half a second passes after the tap, and tests that measure time must count it in. A null
    // button fails here but does not stop the calling test.
    void press(KPQButton* button) {
        ASSERT_NE(button, nullptr);
        tapNode(button);
        app->advance(0.5);
    }
    // Looks at direct children of the running scene and not deeper, and gives the first match or
    // null. Callers that go on using a dialog after it is dismissed wrap the result in a RefPtr.
    template <typename T>
    T* findOnScene() const {
        for (const auto& child : app->runningScene()->getChildren())
            if (auto* found = dynamic_cast<T*>(child.get()))
                return found;
        return nullptr;
    }
    int countEvents(const std::string& name) const {
        auto events = host.events();
        return int(std::count(events.begin(), events.end(), name));
    }
    std::string playText() const { return scene_->getPlayButton()->getLabel()->getString(); }
    // A button without an icon and one whose icon is hidden both count as showing no video.
    bool playHasVideoIcon() const {
        return scene_->getPlayButton()->getIcon() && scene_->getPlayButton()->getIcon()->isVisible();
    }

    // Keeps the opened scene alive even when another scene has taken over the screen. playText()
    // and playHasVideoIcon() read through it, so open() must come first.
    eng::RefPtr<DailyScene> scene_;
};

} // namespace

TEST_F(DailySceneTest, TheCachedMonthsShowOfflineNewestLastWithTodaySelected) {
    writeArchive();
    finish(pack(0)->getLevelAtDay(5));
    attachPictures(pack(0));
    DailyScene* scene = open();
    MonthPageView* pages = scene->getPages();
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->getMonthCount(), 3u);
    // The store lists months newest first and the pages run the other way, so with three months
    // pack i is on page 2 - i.
    EXPECT_EQ(pages->getMonth(0)->getPack(), pack(2)) << "oldest first";
    EXPECT_EQ(pages->getCurrentPageIndex(), 2u);
    MonthView* december = pages->getCurrentMonth();
    ASSERT_TRUE(december->isBuilt());
    EXPECT_FALSE(pages->getMonth(0)->isBuilt()) << "pages are built when first shown";
    EXPECT_EQ(december->getTitle()->getString(), "December 2026");
    // One solved day out of the 31 of the whole month, although the archive lists only 23 so far.
    EXPECT_EQ(december->getRewardButton()->getLabel()->getString(), "1/31");

    // Today is selected; it is free.
    EXPECT_EQ(december->getSelectedDay()->getDay(), 23);
    EXPECT_EQ(scene->getSelectedLevel(), LevelManager::getInstance().getToday());
    EXPECT_EQ(playText(), "PLAY");
    EXPECT_FALSE(playHasVideoIcon());
    EXPECT_FALSE(scene->isCupGold());
    EXPECT_TRUE(scene->getPrevArrow()->isVisible());
    EXPECT_FALSE(scene->getNextArrow()->isVisible());

    // Days still to come have no level: pale numbers that take no touch.
    DayView* later = december->getDayView(24);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getLevel(), nullptr);
    EXPECT_EQ(later->getNumberLabel()->getTextColor(), eng::Color4B::fromArgb(DayView::kEmptyColor));
    EXPECT_FALSE(december->selectDay(24));
    EXPECT_EQ(december->getSelectedDay()->getDay(), 23);

    // A solved day shows its picture, playing its frames; the others their numbers.
    DayView* solved = december->getDayView(5);
    ASSERT_NE(solved->getThumb(), nullptr);
    EXPECT_FALSE(solved->getNumberLabel()->isVisible());
    // The picture has just two frames, so a much longer wait could bring it back to the frame it
    // started from and the comparison would fail.
    const int frame = solved->getThumb()->getFrame();
    app->advance(0.3);
    EXPECT_NE(solved->getThumb()->getFrame(), frame);
    EXPECT_EQ(december->getDayView(4)->getThumb(), nullptr);
    EXPECT_TRUE(december->getDayView(4)->getNumberLabel()->isVisible());

    // Selecting the solved day offers a replay; an earlier open day wants a video.
    press(solved);
    EXPECT_EQ(december->getSelectedDay(), solved);
    EXPECT_EQ(playText(), "REPLAY");
    EXPECT_FALSE(playHasVideoIcon());
    press(december->getDayView(4));
    EXPECT_EQ(playText(), "PLAY");
    EXPECT_TRUE(playHasVideoIcon());
    EXPECT_EQ(december->getDayView(4)->getNumberLabel()->getTextColor(), eng::Color4B::fromArgb(DayView::kSelectedColor));
    // Today lost the selection when day 5 was pressed, so it must be back in the plain colour;
    // being today gives it no colour of its own.
    EXPECT_EQ(december->getDayView(23)->getNumberLabel()->getTextColor(), eng::Color4B::fromArgb(DayView::kNumberColor));

    // The arrow turns to November, built then, its latest day selected.
    press(scene->getPrevArrow());
    // Together with the wait inside press() this gives the page one second to turn and build.
    app->advance(0.5);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1u);
    ASSERT_TRUE(pages->getCurrentMonth()->isBuilt());
    EXPECT_EQ(pages->getCurrentMonth()->getSelectedDay()->getDay(), 30);
    EXPECT_TRUE(scene->getNextArrow()->isVisible());
    EXPECT_TRUE(playHasVideoIcon());
}

// The expected cells follow from the weekday of the first, counted from Sunday as 0: index =
// weekday + day - 1, column = index % 7, row = index / 7. For 23 December that is 2 + 22 = 24, so
// column 3 and row 3; for 31 August 6 + 30 = 36, so column 1 and row 5.
TEST_F(DailySceneTest, DaysSitInTheirWeekdayColumns) {
    writeArchive();
    struct Case {
        int pack, day, column, row;
    };
    const Case cases[] = {
        {1, 1, 0, 0},  // 1 November 2026 is a Sunday: the first column
        {1, 30, 1, 4},
        {0, 1, 2, 0},  // 1 December is a Tuesday
        {0, 23, 3, 3},
        {2, 1, 6, 0},  // 1 August is a Saturday
        {2, 31, 1, 5}, // and its last day needs a sixth row
    };
    for (const Case& c : cases) {
        eng::RefPtr<MonthView> month(MonthView::create(pack(c.pack)));
        // No page view turns to this month, so the test activates it by hand before asking for its
        // cells.
        month->active();
        DayView* cell = month->getDayView(c.day);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getPosition(), MonthView::cellCentre(c.column, c.row)) << c.pack << " " << c.day;
    }
    // The loop above compares positions with cellCentre() itself and would not notice a moved
    // grid. These two corners pin it: 570 across six steps is 95 a column, and 430 down five steps
    // is 86 a row.
    EXPECT_EQ(MonthView::cellCentre(0, 0), eng::Vec2(80.f, 487.f));
    EXPECT_EQ(MonthView::cellCentre(6, 5), eng::Vec2(650.f, 57.f));
}

TEST_F(DailySceneTest, TodayPlaysAtOnceAndAnEarlierDayOnlyAfterAWholeVideo) {
    writeArchive();
    attachPictures(pack(0));
    DailyScene* scene = open();
    MonthView* december = scene->getPages()->getCurrentMonth();
    LevelData* today = december->getDayView(23)->getLevel();
    LevelData* earlier = december->getDayView(10)->getLevel();
    EXPECT_FALSE(today->isLocked());
    EXPECT_TRUE(earlier->isLocked());

    press(december->getDayView(10));
    press(scene->getPlayButton());
    ASSERT_EQ(host.callsNamed("showAd").size(), 1u);
    // The Java_ functions are the entry points through which the Android side reports on a video;
    // the test calls them in its place. Closed without Completed before it means the video was
    // left early and earns nothing.
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(0);
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0); // left before the end
    app->advance(0.5);
    EXPECT_TRUE(earlier->isLocked());
    EXPECT_EQ(app->runningScene(), scene) << "nothing opens";

    press(scene->getPlayButton());
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(0);
    // Completed now arrives before Closed, the one difference from the first attempt, and the day
    // unlocks.
    Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(0);
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0);
    app->advance(1.0);
    EXPECT_FALSE(earlier->isLocked());
    EXPECT_TRUE(StateManager::getInstance().isUnlocked(earlier));

    // Today needs no video.
    SceneStack::clear();
    scene = open();
    ASSERT_EQ(scene->getSelectedLevel(), today);
    // The host still holds the requests made for day 10, so the count is compared with its value
    // before the press and not with zero.
    const size_t videos = host.callsNamed("showAd").size();
    press(scene->getPlayButton());
    app->advance(1.0);
    EXPECT_EQ(host.callsNamed("showAd").size(), videos);
}

TEST_F(DailySceneTest, TodaysCellAndAnEarlierDayAfterItsVideoOpenTheirPuzzles) {
    installGameWiring();
    writeArchive();
    attachPictures(pack(0));
    DailyScene* scene = open();
    MonthView* december = scene->getPages()->getCurrentMonth();
    LevelData* today = december->getDayView(23)->getLevel();
    // Today is already selected when the calendar opens; pressing its cell again must leave it
    // selected and playable.
    press(december->getDayView(23));
    press(scene->getPlayButton());
    app->advance(1.0);
    auto* puzzle = dynamic_cast<GameScene*>(app->runningScene());
    ASSERT_NE(puzzle, nullptr) << "today's puzzle opens at once";
    EXPECT_EQ(puzzle->getLevel(), today);
    EXPECT_TRUE(host.callsNamed("showAd").empty());

    SceneStack::clear();
    scene = open();
    // The earlier month view belonged to the scene that open() has just replaced, so it has to be
    // fetched again.
    december = scene->getPages()->getCurrentMonth();
    LevelData* earlier = december->getDayView(10)->getLevel();
    press(december->getDayView(10));
    press(scene->getPlayButton());
    ASSERT_EQ(host.callsNamed("showAd").size(), 1u);
    EXPECT_EQ(app->runningScene(), scene) << "nothing opens before the video";
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(0);
    Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(0);
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0);
    app->advance(1.0);
    puzzle = dynamic_cast<GameScene*>(app->runningScene());
    ASSERT_NE(puzzle, nullptr) << "the video opens the day it unlocked";
    EXPECT_EQ(puzzle->getLevel(), earlier);
    EXPECT_FALSE(earlier->isLocked());
}

TEST_F(DailySceneTest, FinishingAMonthPopsItsDayTurnsTheCupGoldAndGivesTheRewardOnce) {
    writeArchive();
    DailyPack* november = pack(1);
    attachPictures(november);
    for (int day = 1; day <= 30; ++day)
        finish(november->getLevelAtDay(day)); // day 30 last: the newly finished one to pop
    ASSERT_TRUE(november->isAllDone());
    // The opening balances are not fixed by the test, so the reward is measured as a difference
    // from them.
    const int hints = CoinManager::shared().getHints();
    const int food = CoinManager::shared().getFood();
    const int water = CoinManager::shared().getWater();
    const int passes = CoinManager::shared().getFastPass();

    DailyScene* scene = open();
    // With no newly finished day the calendar would open on December, page 2.
    EXPECT_EQ(scene->getPages()->getCurrentPageIndex(), 1u) << "the month just played";
    EXPECT_TRUE(scene->isCupGold());
    MonthView* month = scene->getPages()->getCurrentMonth();
    EXPECT_FALSE(november->hasNewFinished()) << "shown once";
    EXPECT_GT(month->getDayView(30)->getScale(), 1.f) << "the day pops";
    // The pop is still running 0.1 seconds after opening and is over by 0.5, with the day back at
    // its exact place. The dialog must not be there yet at 0.5 seconds but must be by 1.5.
    app->advance(0.4);
    EXPECT_FLOAT_EQ(month->getDayView(30)->getScale(), 1.f);
    EXPECT_EQ(month->getDayView(30)->getPosition(), MonthView::cellCentre(1, 4));
    EXPECT_EQ(findOnScene<DailyRewardDialog>(), nullptr);
    app->advance(1.0);
    eng::RefPtr<DailyRewardDialog> dialog(findOnScene<DailyRewardDialog>());
    ASSERT_TRUE(dialog) << "the reward opens by itself";
    EXPECT_TRUE(dialog->isCongratulation());
    EXPECT_EQ(dialog->getButton()->getLabel()->getString(), "COLLECT GIFTS");

    press(dialog->getButton());
    EXPECT_TRUE(november->isRewardCollected());
    EXPECT_EQ(CoinManager::shared().getHints(), hints + 5);
    // This press falls while the dialog is still handing out its gifts. The long wait after it
    // lets them all arrive, so a doubled reward would show in the balances.
    press(dialog->getButton()); // a second press gives nothing
    app->advance(6.5);
    EXPECT_EQ(CoinManager::shared().getHints(), hints + 5);
    EXPECT_EQ(CoinManager::shared().getFood(), food + 5);
    EXPECT_EQ(CoinManager::shared().getWater(), water + 5);
    EXPECT_EQ(CoinManager::shared().getFastPass(), passes + 5);
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(month->getRewardButton()->getIcon(), nullptr) << "the gift goes";

    // A second dialog opened before the page refreshed gives nothing, nor does a clock set back.
    eng::RefPtr<DailyRewardDialog> again(DailyRewardDialog::show(november));
    EXPECT_FALSE(again->collectRewards());
    again->dismiss();
    // Emptying the stores imitates a restart: the collected mark must come back from what was
    // saved, not from the old objects. The november pointer must not be used from here on.
    PackStore::unload();
    LevelManager::unload();
    eng::Clock::setNow(double(localTime(2026, 11, 30, 12)));
    EXPECT_TRUE(PackStore::shared().getPacks(PuzzlePack::kDaily)[1]->isRewardCollected());
    scene = open(1);
    // Once the reward has been collected the button opens no dialog at all, unlike that of an
    // unfinished month.
    press(scene->getPages()->getCurrentMonth()->getRewardButton());
    EXPECT_EQ(findOnScene<DailyRewardDialog>(), nullptr);
    EXPECT_EQ(CoinManager::shared().getHints(), hints + 5);
}

TEST_F(DailySceneTest, TheRewardButtonExplainsTheRewardOfAMonthNotDone) {
    writeArchive();
    DailyScene* scene = open();
    press(scene->getPages()->getCurrentMonth()->getRewardButton());
    eng::RefPtr<DailyRewardDialog> dialog(findOnScene<DailyRewardDialog>());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isCongratulation());
    EXPECT_EQ(dialog->getButton()->getLabel()->getString(), "OK");
    // Called directly because the OK button only closes the dialog; the refusal must come from the
    // month not being done.
    EXPECT_FALSE(dialog->collectRewards());
    press(dialog->getButton());
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_FALSE(pack(0)->isRewardCollected());
    EXPECT_NE(scene->getPages()->getCurrentMonth()->getRewardButton()->getIcon(), nullptr);
}

TEST_F(DailySceneTest, ADamagedMonthShowsNumbersWithoutLevelsAndAnEmptyArchiveNothing) {
    writeArchive();
    // The text is valid JSON, but a string stands where the list belongs. The archive still names
    // the month, so its page and its 30 numbers remain while its levels are missing.
    writeFile("2026-11", R"({"levels": "none"})");
    DailyScene* scene = open(1);
    MonthView* november = scene->getPages()->getCurrentMonth();
    ASSERT_TRUE(november->isBuilt());
    EXPECT_EQ(november->getPack(), pack(1));
    EXPECT_EQ(november->getDayView(30)->getLevel(), nullptr);
    EXPECT_EQ(november->getSelectedLevel(), nullptr);
    EXPECT_EQ(november->getRewardButton()->getLabel()->getString(), "0/30");
    EXPECT_FALSE(scene->getPlayButton()->isVisible()) << "nothing to play";
    // The hidden button cannot be tapped, so play() is called directly to show that it does
    // nothing without a selected level.
    scene->play();
    EXPECT_EQ(app->runningScene(), scene);
    EXPECT_TRUE(host.callsNamed("showAd").empty());

    // No archive at all: no pages, no arrows, no play button; a page that says the archive is missing.
    ASSERT_TRUE(eng::FileUtils::getInstance().remove(gamePath("dailya.json")));
    // The months already read would otherwise still be served from memory after the file is gone.
    PackStore::unload();
    LevelManager::unload();
    scene = open();
    EXPECT_EQ(scene->getPages(), nullptr);
    EXPECT_FALSE(scene->getPrevArrow()->isVisible());
    EXPECT_FALSE(scene->getNextArrow()->isVisible());
    EXPECT_FALSE(scene->getPlayButton()->isVisible());
    ASSERT_NE(scene->getOfflinePage(), nullptr);
    scene->play();
    EXPECT_EQ(app->runningScene(), scene);
}

TEST_F(DailySceneTest, TheInvitationComesOnceInHalfAnHourWhileTodaysPuzzleWaits) {
    writeArchive();
    eng::Clock::setNow(double(localTime(2026, 12, 23, 10)));
    EXPECT_TRUE(DailyDialog::isReady());
    eng::RefPtr<DailyDialog> dialog(DailyDialog::show());
    ASSERT_TRUE(dialog);
    // Showing the dialog is what starts the half hour, by storing the present time.
    EXPECT_EQ(Settings::getInt(Settings::kLastDailyTime, 0), int(localTime(2026, 12, 23, 10)));
    dialog->dismiss();
    struct Case {
        int hour, minute;
        bool ready;
    };
    // Exactly 30 minutes is still too early, as the wait must be exceeded: 1800 seconds refuse and
    // 1860 allow.
    for (const Case& c : {Case{10, 20, false}, Case{10, 30, false}, Case{10, 31, true}}) {
        eng::Clock::setNow(double(localTime(2026, 12, 23, c.hour, c.minute)));
        EXPECT_EQ(DailyDialog::isReady(), c.ready) << c.hour << ":" << c.minute;
    }
    eng::Clock::setNow(double(localTime(2026, 12, 24, 0, 5))); // a new day (December lacks the 24th yet)
    EXPECT_FALSE(DailyDialog::isReady()) << "no puzzle for today";

    // An hour after the invitation the wait is long over, so the refusal below can come only from
    // the solved puzzle.
    eng::Clock::setNow(double(localTime(2026, 12, 23, 11)));
    eng::RefPtr<DailyEntryButton> entry(DailyEntryButton::create());
    EXPECT_EQ(entry->getDateLabel()->getString(), "DEC 23");
    ASSERT_NE(entry->getMark(), nullptr);
    EXPECT_FALSE(entry->showsDone());
    finish(LevelManager::getInstance().getToday());
    EXPECT_FALSE(DailyDialog::isReady()) << "today's puzzle is solved";
    entry->refresh();
    EXPECT_TRUE(entry->showsDone());

    // The invitation's button and the entry open the calendar.
    eng::RefPtr<DailyDialog> invitation(DailyDialog::show());
    app->advance(0.5);
    press(invitation->getPlayButton());
    app->advance(0.5);
    EXPECT_NE(dynamic_cast<DailyScene*>(app->runningScene()), nullptr);
    SceneStack::clear();
    app->runScene(eng::Scene::create());
    app->advance(0.1);
    app->runningScene()->addChild(entry.get());
    press(entry.get());
    app->advance(0.5);
    EXPECT_NE(dynamic_cast<DailyScene*>(app->runningScene()), nullptr);
    // The calendar was opened twice, but only the entry button reports this event; the invitation
    // adds none.
    EXPECT_EQ(countEvents("Home_daily_click"), 1);
}
