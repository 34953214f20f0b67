/*
 * Runs the daily calendar scene against a loopback game server and checks when it asks for a
 * month, what it shows and what it keeps on disk. A test sets the server's replies, opens the
 * scene or turns to a page, lets requests and animations finish, and then compares the request
 * counts and the levels in the day cells with what it expects. The archive list and the cached
 * months are plain files in the writable directory. The clock is set to 23 December 2026, which
 * makes day 23 today.
 */
#include "game/daily/DailyScene.h"

#include "game/daily/DayView.h"
#include "game/daily/MonthPageView.h"
#include "game/daily/MonthView.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelManager.h"
#include "game/library/PackStore.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"

#include "tests/support/GameServerFixture.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/ShellSceneFixture.h"

#include "engine/base/Clock.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Lists the days from last to first: monthReply(261200, 23) gives ids 261223 down to 261201, with
// a comma after each entry but that of day 1.
std::string monthReply(int base, int count) {
    std::string text = R"({"levels": [)";
    for (int day = count; day >= 1; --day)
        text += "{\"id\": " + std::to_string(base + day) + (day > 1 ? "}, " : "}");
    return text + "]}";
}

// The calendar against the game server: months come down when their page is first shown.
class DailyCalendarNetTest : public testsupport::GameServerFixture {
protected:
    // A file of the game's writable directory (the headless app chooses it).
    static std::string gamePath(const std::string& name) {
        return eng::FileUtils::getInstance().getWritablePath() + name;
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        // Packs, levels and the scene stack are process-wide and are emptied first, so that
        // nothing loaded by an earlier test hides a file or a request of this one.
        PackStore::unload();
        LevelManager::unload();
        SceneStack::clear();
        searchPaths_.use();
        app.emplace();
        auto& frames = eng::SpriteFrameCache::getInstance();
        for (const char* sheet : {"res/v2.plist", "res/shop.plist", "res/done.plist", "res/gallery.plist"})
            frames.addSpriteFramesWithFile(sheet);
        eng::Clock::setNow(double(localTime(2026, 12, 23, 12)));
        app->runScene(eng::Scene::create());
        app->tick();
        // Written after the app exists, since the app chooses the directory. December counts 23
        // days so far, November its full 30.
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(
            gamePath("dailya.json"),
            R"({"archives": [{"month": "2026-12", "count": 23}, {"month": "2026-11", "count": 30}]})"));
    }
    void TearDown() override {
        scene_ = nullptr;
        // Outstanding requests are finished while the app is still there; it goes only after the
        // scene stack and the stores are emptied.
        settle();
        SceneStack::clear();
        PackStore::unload();
        LevelManager::unload();
        app.reset();
        GameServerFixture::TearDown();
    }
    // Also serves the archive list, with "archives" in place of a month. A later call for the same
    // path replaces the reply, which is how a test brings the server back.
    void answer(const std::string& month, int status, const std::string& body) {
        server.on("GET", "/api/levels/daily/" + month,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    int requests(const std::string& month) const {
        auto seen = server.requests();
        return int(std::count_if(seen.begin(), seen.end(), [&](const RecordedRequest& r) {
            return r.target == "/api/levels/daily/" + month;
        }));
    }
    // Lets the pending requests finish first, then gives the scene 0.6 seconds to act on their
    // answers.
    void settle() {
        finishRequests();
        if (app)
            app->advance(0.6);
    }
    DailyScene* open() {
        scene_ = DailyScene::create();
        app->runScene(scene_.get());
        app->tick();
        settle();
        return scene_.get();
    }
    // Page 0 is November and page 1 December. The scroll gets 0.6 seconds to arrive before the
    // requests of the page it shows are waited for.
    void turnTo(size_t page) {
        scene_->getPages()->scrollToPage(page);
        app->advance(0.6);
        settle();
    }
    // Days start at 1 and the walk stops at the first one without a view. A view whose level is
    // null is a bare number and adds nothing.
    static int levelsShown(const MonthView* month) {
        int count = 0;
        for (int day = 1; month->getDayView(day); ++day)
            count += month->getDayView(day)->getLevel() != nullptr;
        return count;
    }

    std::optional<eng::HeadlessApp> app;
    eng::RefPtr<DailyScene> scene_;
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(DailyCalendarNetTest, AMonthComesDownAndIsCachedWhenItsPageIsShown) {
    answer("2026-12", 200, monthReply(261200, 23));
    answer("2026-11", 200, monthReply(261100, 30));
    DailyScene* scene = open();
    MonthView* december = scene->getPages()->getCurrentMonth();
    EXPECT_EQ(requests("2026-12"), 1);
    EXPECT_EQ(requests("2026-11"), 0) << "a page not shown is not asked for";
    EXPECT_EQ(levelsShown(december), 23);
    EXPECT_EQ(december->getSelectedDay()->getDay(), 23);
    EXPECT_TRUE(scene->getPlayButton()->isVisible()) << "the days came after the page was built";
    EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(gamePath("2026-12")));

    // A month that holds every day is not asked for again; the current one is once it has today.
    turnTo(0);
    EXPECT_EQ(levelsShown(scene->getPages()->getCurrentMonth()), 30);
    turnTo(1);
    turnTo(0);
    // By now each month has been shown twice, yet each was requested once.
    EXPECT_EQ(requests("2026-12"), 1);
    EXPECT_EQ(requests("2026-11"), 1);
}

TEST_F(DailyCalendarNetTest, AFailedMonthShowsNumbersAndIsAskedForAgainWhenItsPageReturns) {
    answer("2026-12", 200, monthReply(261200, 23));
    answer("2026-11", 404, R"({"error": "no such month"})");
    DailyScene* scene = open();
    turnTo(0);
    MonthView* november = scene->getPages()->getCurrentMonth();
    EXPECT_EQ(requests("2026-11"), 1);
    // A failed request still leaves a built page, with its day cells but no levels.
    ASSERT_TRUE(november->isBuilt());
    EXPECT_EQ(levelsShown(november), 0);
    EXPECT_EQ(november->getSelectedLevel(), nullptr);
    EXPECT_FALSE(scene->getPlayButton()->isVisible()) << "nothing to play";
    EXPECT_FALSE(november->getDayView(1)->isFinished());

    // A reply of the wrong shape is no better.
    answer("2026-11", 200, R"({"levels": {"id": 1}})");
    // Asking happens when a page is shown, so the test has to leave November and come back to it.
    turnTo(1);
    turnTo(0);
    EXPECT_EQ(requests("2026-11"), 2);
    EXPECT_EQ(levelsShown(scene->getPages()->getCurrentMonth()), 0);

    // Once the server has it, the page fills.
    answer("2026-11", 200, monthReply(261100, 30));
    turnTo(1);
    turnTo(0);
    EXPECT_EQ(requests("2026-11"), 3);
    EXPECT_EQ(levelsShown(scene->getPages()->getCurrentMonth()), 30);
    EXPECT_EQ(scene->getPages()->getCurrentMonth()->getSelectedDay()->getDay(), 30);
    EXPECT_TRUE(scene->getPlayButton()->isVisible());
    EXPECT_EQ(scene->getSelectedLevel(), scene->getPages()->getCurrentMonth()->getDayView(30)->getLevel());
}

TEST_F(DailyCalendarNetTest, ACachedMonthShowsWhileTheServerIsAway) {
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(gamePath("2026-12"), monthReply(261200, 23)));
    answer("2026-12", 500, "{}");
    DailyScene* scene = open();
    EXPECT_EQ(requests("2026-12"), 0) << "the cache already holds today";
    EXPECT_EQ(levelsShown(scene->getPages()->getCurrentMonth()), 23);

    // A cache one day short is shown as it is while the server fails.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(gamePath("2026-12"), monthReply(261200, 22)));
    // Without this the new scene could take December from memory instead of reading the shortened
    // file.
    PackStore::unload();
    LevelManager::unload();
    scene = open();
    // Today's level 261223 is not in the file, so the scene asks once, gets the 500 and keeps the
    // 22 days it has.
    EXPECT_EQ(requests("2026-12"), 1);
    MonthView* december = scene->getPages()->getCurrentMonth();
    EXPECT_EQ(levelsShown(december), 22);
    EXPECT_EQ(december->getDayView(23)->getLevel(), nullptr);
    // The selection falls back to the last day with a level, since day 23 has none.
    EXPECT_EQ(december->getSelectedDay()->getDay(), 22);
}

TEST_F(DailyCalendarNetTest, WithoutAnArchiveThePageSaysSoAndRetriesUntilTheServerHasIt) {
    ASSERT_TRUE(eng::FileUtils::getInstance().remove(gamePath("dailya.json"))); // a first run
    answer("archives", 503, "{}");
    answer("2026-12", 200, monthReply(261200, 23));
    DailyScene* scene = open();
    EXPECT_EQ(requests("archives"), 1);
    EXPECT_EQ(scene->getPages(), nullptr);
    ASSERT_NE(scene->getOfflinePage(), nullptr);
    EXPECT_FALSE(scene->isLoadingArchive());
    ASSERT_TRUE(scene->getRetryButton()->isVisible());
    EXPECT_FALSE(scene->getPlayButton()->isVisible()) << "nothing to play";

    // A reply that is no archive leaves the page as it is.
    answer("archives", 200, R"({"archives": "soon"})");
    testsupport::tapNode(*app, scene->getRetryButton());
    // Checked before settle, while the request is still under way; afterwards the button is back.
    EXPECT_TRUE(scene->isLoadingArchive());
    EXPECT_FALSE(scene->getRetryButton()->isVisible()) << "one request at a time";
    settle();
    EXPECT_EQ(requests("archives"), 2);
    EXPECT_EQ(scene->getPages(), nullptr);
    EXPECT_TRUE(scene->getRetryButton()->isVisible());

    // Online again: the retry brings the months, and the current one its days.
    answer("archives", 200, R"({"archives": [{"month": "2026-12", "count": 23}, {"month": "2026-11", "count": 30}]})");
    testsupport::tapNode(*app, scene->getRetryButton());
    settle();
    // Two rounds: the first brings the archive, from which the pages are made, and the second the
    // December request those pages send.
    settle();
    EXPECT_EQ(requests("archives"), 3);
    ASSERT_NE(scene->getPages(), nullptr);
    EXPECT_EQ(scene->getOfflinePage(), nullptr);
    EXPECT_EQ(scene->getPages()->getMonthCount(), 2u);
    EXPECT_EQ(levelsShown(scene->getPages()->getCurrentMonth()), 23);
    EXPECT_TRUE(scene->getPlayButton()->isVisible());
    // The file removed at the start is back, written from the server's reply.
    EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(gamePath("dailya.json")));
}
