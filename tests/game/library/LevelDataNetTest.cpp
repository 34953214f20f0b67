/*
 * Drives LevelData through a loopback game server and checks what a level does with each kind of
 * reply. A test registers replies by method and path, starts calls whose callbacks collect
 * booleans, and runs finishRequests() before it looks at replies that come over the network.
 * Refusals that need no server answer at once, so they can be checked earlier. Upload and remove
 * need a list behind the level, while comments work on a level alone. LevelManager, the database,
 * StateManager and the picture cache outlive a test, so the fixture or the test itself resets
 * them.
 */
#include "game/library/LevelData.h"

#include "game/library/DailyPack.h"
#include "game/library/FileCache.h"
#include "game/library/LevelDataCache.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/UserCache.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using T = LevelDataSourceType;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Counts notices only, so a test can tell a repeated load that stays silent from one that tells
// its listeners again.
struct CommentsSeen : CommentListener {
    int changed = 0;
    void onCommentChanged() override { ++changed; }
};

class LevelDataNetTest : public testsupport::GameServerFixture {
protected:
    // The base fixture goes first. Lists and the database connection of an earlier test are
    // dropped before StateManager reloads, so its state is not carried over from that test.
    void SetUp() override {
        GameServerFixture::SetUp();
        LevelManager::unload();
        DbHelper::close();
        StateManager::getInstance().loadLocalUserData();
    }
    // Requests still under way are finished first, while the lists and the database they may touch
    // are still there. The daily test sets the clock by hand and changes StateManager, so both are
    // put back before the base fixture ends.
    void TearDown() override {
        finishRequests();
        eng::Clock::useSystemTime();
        LevelManager::unload();
        DbHelper::close();
        StateManager::getInstance().loadLocalUserData();
        GameServerFixture::TearDown();
    }
    void reply(const std::string& method, const std::string& path, int status, const std::string& body) {
        // The lambda holds copies of status and body, because the server calls it after this
        // helper has returned and the caller's strings may be gone.
        server.on(method, path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }

    eng::AutoreleasePool pool_;
    testsupport::RecordingHost host_;
};

TEST_F(LevelDataNetTest, OwnLevelsAreMineInEveryListAndCanBeDeletedFromThere) {
    signIn("tok", 77);
    reply("DELETE", "/api/levels/100001", 200, "{}");
    LevelDataSource* hot = LevelManager::getInstance().getTrending();
    // Three cases of ownership against the signed-in player 77: the same user id, another user id,
    // and no user at all, which counts as not mine.
    ASSERT_TRUE(hot->parseJson(R"({"levels": [{"id": 100001, "user": {"id": 77}},
                                               {"id": 100002, "user": {"id": 78}}, {"id": 100003}]})"));
    LevelData* own = hot->findById(100001);
    EXPECT_TRUE(own->isMine());
    EXPECT_FALSE(hot->findById(100002)->isMine());
    EXPECT_FALSE(hot->findById(100003)->isMine());

    std::vector<bool> results;
    own->remove([&](bool ok) { results.push_back(ok); });
    hot->findById(100002)->remove([&](bool ok) { results.push_back(ok); }); // someone else's: refused
    finishRequests();
    // The order shows when each call answers. The own level was removed first, but its true waits
    // for the server, while the refusal of 100002 is reported inside the call and so comes first.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(hot->findById(100001), nullptr);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "DELETE");
}

TEST_F(LevelDataNetTest, UploadAndRemoveWithoutAListFailAndSendNothing) {
    eng::RefPtr<LevelData> loose(LevelData::create(100010));
    loose->addShape();
    std::vector<bool> results;
    loose->upload([&](bool ok) { results.push_back(ok); });
    loose->remove([&](bool ok) { results.push_back(ok); });
    // Checked before finishRequests() because both refusals must come inside the calls. The level
    // has a shape, so an empty drawing is not what makes the upload fail.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    finishRequests();
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(LevelDataNetTest, UploadGoesThroughTheLevelsList) {
    signIn("tok", 77, true);
    reply("POST", "/api/levels", 200, R"({"id": 100020, "shareCode": "abc"})");
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    eng::RefPtr<LevelData> drawn(LevelData::create());
    // upload() hands the level to its source, so the source has to be set by hand while the new
    // drawing is not in the list yet. The reply then gives it id 100020, under which the list can
    // find it.
    drawn->source = mine;
    drawn->setName("Kite");
    drawn->addShape().blocks.push_back(BlockData{0, 0, {3}});
    bool published = false;
    drawn->upload([&](bool ok) { published = ok; });
    finishRequests();
    EXPECT_TRUE(published);
    EXPECT_EQ(drawn->id, 100020);
    EXPECT_NE(mine->findById(100020), nullptr);
}

TEST_F(LevelDataNetTest, DailyPuzzlesOtherThanTodaysAreLockedUntilFinishedOrUnlocked) {
    eng::Clock::setManual(1552996800.0); // 2019-03-19 12:00 UTC
    // The day is taken in local time, since it depends on the time zone. Noon UTC on the 19th is
    // the 19th or, far enough east, the 20th, so the month is still March and two earlier days
    // exist.
    const std::tm now = [] {
        std::time_t t = std::time_t(eng::Clock::nowSeconds());
        std::tm date{};
        localtime_r(&t, &date);
        return date;
    }();
    const int today = now.tm_mday;
    // tm_year counts from 1900 and tm_mon from 0, so 119 and 2 become 2019 and 3.
    eng::RefPtr<DailyPack> march(DailyPack::create(now.tm_year + 1900, now.tm_mon + 1, today));
    // One level for each day up to today: on the 19th the ids run from 200019 down to 200001, with
    // today's at the front.
    json levels = json::array();
    for (int day = today; day >= 1; --day) // newest first
        levels.push_back({{"id", 200000 + day}});
    ASSERT_TRUE(march->parseJson(json{{"levels", levels}}.dump()));
    LevelData* todays = march->getLevelAtDay(today);
    LevelData* yesterdays = march->getLevelAtDay(today - 1);
    LevelData* earlier = march->getLevelAtDay(today - 2);
    ASSERT_TRUE(todays && yesterdays && earlier);
    EXPECT_FALSE(todays->isLocked());
    EXPECT_TRUE(yesterdays->isLocked());
    EXPECT_TRUE(earlier->isLocked());

    // Each level gets just one of the two marks, so unlocking and finishing are each shown to be
    // enough alone.
    StateManager::getInstance().unlock(yesterdays); // a video opened it
    StateManager::getInstance().setFinished(earlier, 40.f, false);
    EXPECT_FALSE(yesterdays->isLocked());
    EXPECT_FALSE(earlier->isLocked());

    // Another month's pack has no today at all.
    eng::RefPtr<DailyPack> february(DailyPack::create(2019, 2, 1));
    ASSERT_TRUE(february->parseJson(R"({"levels": [{"id": 300001}]})"));
    // This level is first in its pack, as today's was in March, and is still locked: being first
    // does not open it, the date has to match.
    EXPECT_TRUE(february->getLevels()[0]->isLocked());
    // Levels of no list and of other lists are open.
    eng::RefPtr<LevelData> loose(LevelData::create(300002));
    EXPECT_FALSE(loose->isLocked());
}

TEST_F(LevelDataNetTest, CommentsLoadOnceAndTheOwnCommentGoesFirst) {
    signIn("tok", 77);
    // The second comment has no user, and it must still be kept: the size check below expects
    // both.
    reply("GET", "/api/levels/100030/comments", 200,
          R"({"comments": [{"id": 9, "content": "nice", "created_at": 1600000000, "user": {"id": 5, "name": "Ana"}},
                           {"id": 8, "content": "wow"}]})");
    reply("POST", "/api/levels/100030/comments", 200, R"({"id": 10})");
    eng::RefPtr<LevelData> level(LevelData::create(100030));
    level->commentCount = 1; // the list's count was older
    CommentsSeen seen;
    level->addCommentListener(&seen);

    std::vector<bool> results;
    level->loadComments([&](bool ok) { results.push_back(ok); });
    finishRequests();
    ASSERT_EQ(level->comments.size(), 2u);
    EXPECT_EQ(level->comments[0]->content, "nice");
    EXPECT_EQ(level->comments[0]->user->name, "Ana");
    // The count now follows the two comments received and replaces the older 1.
    EXPECT_EQ(level->commentCount, 2);
    EXPECT_EQ(seen.changed, 1);

    level->loadComments([&](bool ok) { results.push_back(ok); }); // loaded: at once, nobody told
    EXPECT_EQ(seen.changed, 1);

    // The reply carries nothing but the new id. The text comes from this call and the user from
    // the signed-in account, and the count goes from 2 to 3.
    level->addComment("mine too", [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(level->comments.size(), 3u);
    EXPECT_EQ(level->comments[0]->id, 10);
    EXPECT_EQ(level->comments[0]->content, "mine too");
    ASSERT_TRUE(level->comments[0]->user);
    EXPECT_EQ(level->comments[0]->user->id, 77u);
    EXPECT_EQ(level->commentCount, 3);
    EXPECT_EQ(seen.changed, 2);
    const auto requests = server.requests();
    // One GET and one POST: the second loadComments() sent nothing, so requests[1] is the posted
    // comment.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::parse(requests[1].body), (json{{"content", "mine too"}}));
    // seen was declared after level and is destroyed before it, so it is taken off the level
    // first.
    level->removeCommentListener(&seen);
}

TEST_F(LevelDataNetTest, FailedCommentRequestsChangeNothingButStillTell) {
    // Three ways to fail: an error status, a 200 whose body has an error in place of the comments,
    // and a 200 that refuses the post. The status alone does not decide.
    reply("GET", "/api/levels/100031/comments", 500, "{}");
    reply("GET", "/api/levels/100032/comments", 200, R"({"error": "gone"})");
    reply("POST", "/api/levels/100031/comments", 200, R"({"error": "banned"})");
    eng::RefPtr<LevelData> broken(LevelData::create(100031)), odd(LevelData::create(100032));
    CommentsSeen seen;
    broken->addCommentListener(&seen);
    odd->addCommentListener(&seen);
    std::vector<bool> results;
    broken->loadComments([&](bool ok) { results.push_back(ok); });
    odd->loadComments([&](bool ok) { results.push_back(ok); });
    finishRequests();
    broken->addComment("hi", [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(broken->comments.empty());
    EXPECT_TRUE(odd->comments.empty());
    EXPECT_EQ(broken->commentCount, 0);
    // One notice for each failure, so a screen that waits for comments can stop waiting even
    // though the list stayed as it was.
    EXPECT_EQ(seen.changed, 3);
    broken->removeCommentListener(&seen);
    odd->removeCommentListener(&seen);
}

TEST_F(LevelDataNetTest, PictureRepliesThatAreNoPictureAreAFailedLoadAndNotKept) {
    // The bodies fail at different depths: no shapes, shapes of the wrong type, no shape in the
    // list, a block with a text or too few numbers, and a root that is no object. In the fifth the
    // first shape is good, yet one bad block rejects the whole picture.
    const char* bodies[] = {"{}", R"({"error": "no such level"})", R"({"name": "x", "shapes": "none"})",
                            R"({"shapes": []})", R"({"shapes": [[[1, 2, 3]], [["a", 2, 3]]]})",
                            R"({"shapes": [[[1, 2]]]})", "[]"};
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    // Holds a reference to each level until its reply has been handled, as the loads finish after
    // the loop.
    std::vector<eng::RefPtr<LevelData>> levels;
    std::vector<bool> results;
    for (size_t i = 0; i < std::size(bodies); ++i) {
        const int id = 100040 + int(i);
        reply("GET", "/api/levels/" + std::to_string(id) + "/data", 200, bodies[i]);
        levels.emplace_back(LevelData::create(id));
        hot->append(levels.back().get());
        levels.back()->loadData([&results](bool ok) { results.push_back(ok); });
    }
    finishRequests();
    EXPECT_EQ(results, std::vector<bool>(std::size(bodies), false));
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(bodies[i]);
        EXPECT_FALSE(levels[i]->data);
        // Memory and disk are both checked, because a bad reply kept in either could be taken for
        // the picture at the next load.
        EXPECT_EQ(LevelDataCache::shared().get(levels[i]->id), nullptr);
        EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(
            pathOf("lvCache/" + std::to_string(levels[i]->id))));
    }

    // A cache file that holds no picture (written by an older version) is read past, not shown empty.
    ASSERT_TRUE(FileCache::getLevels()->write("100060", "{}"));
    reply("GET", "/api/levels/100060/data", 200, R"({"shapes": [[[1, 1, 4]]]})");
    eng::RefPtr<LevelData> stale(LevelData::create(100060));
    hot->append(stale.get());
    bool loaded = false;
    stale->loadData([&](bool ok) { loaded = ok; });
    finishRequests();
    EXPECT_TRUE(loaded);
    // One shape with one block, which can only have come from the server, since the file held
    // none.
    EXPECT_EQ(stale->getBlockCount(), 1);
    // The memory cache is shared by the whole process, so the picture is taken out before other
    // tests run.
    LevelDataCache::shared().clear(100060);
}

} // namespace
