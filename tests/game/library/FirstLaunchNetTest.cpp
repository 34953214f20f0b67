/*
 * Plays a new player's first three launches in one test, with a scripted local server answering
 * the requests. The first launch registers, downloads the trending list and finishes a level; each
 * restart then unloads the managers and closes the database, so whatever is found afterwards came
 * from files. Requests are answered only while finishRequests() runs, which is why it follows each
 * network step before the results are checked. The last launch runs with the server stopped.
 */
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// A newcomer's first session against the scripted server, then a restart of the game.
class FirstLaunchNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // Starts the test without a level list left in memory by earlier code.
        LevelManager::unload();
    }
    void TearDown() override {
        // Requests still under way are completed first, while the level lists they report to
        // exist.
        finishRequests();
        LevelManager::unload();
        GameServerFixture::TearDown();
    }
    // Everything in memory goes, as when the process ends; the files stay.
    void restart() {
        LevelManager::unload();
        AccountManager::unload();
        StateManager::unload();
        DbHelper::close();
    }
    // Searches from the newest request back and returns null if none went to the target. The list
    // of requests is a local copy, so the match is kept in last_. The next successful call
    // overwrites it, so a returned pointer has to be used before asking again.
    const RecordedRequest* lastRequestTo(const std::string& target) const {
        auto seen = server.requests();
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->target == target) {
                last_ = *it;
                return &last_;
            }
        return nullptr;
    }

    eng::AutoreleasePool pool_;
    testsupport::RecordingHost host_;
    mutable RecordedRequest last_;
};

TEST_F(FirstLaunchNetTest, SignsInLoadsListsRecordsAFinishAndKeepsItAllAfterARestart) {
    server.on("POST", "/api/user/registerNew", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"user": {"id": 1200, "token": "tok-1200", "shareCode": "S12"}})");
    });
    std::string hotReply = R"({"levels": [{"id": 100001, "name": "Fox"}, {"id": 100002}]})";
    // The handler refers to hotReply instead of copying it, so assigning new text later changes
    // what the server sends.
    server.on("GET", "/api/levels/hot",
              [&](const RecordedRequest&) { return LoopbackReply::json(200, hotReply); });
    server.on("POST", "/api/levels/100001/finished",
              [](const RecordedRequest&) { return LoopbackReply::json(200, R"({"avg": 51})"); });

    // First launch: no account, no cached list.
    bool signedIn = false;
    // The callback sets the flag only once the reply is handled in finishRequests().
    AccountManager::getInstance()->signInAnonymously([&](bool ok) { signedIn = ok; });
    finishRequests();
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());
    const RecordedRequest* registered = lastRequestTo("/api/user/registerNew");
    ASSERT_NE(registered, nullptr);
    // There is no session yet when registering. The requests after it carry the token from this
    // reply.
    EXPECT_FALSE(registered->hasHeader("X-KPQ-SESSION-TOKEN"));

    LevelDataSource* hot = LevelManager::getInstance().getTrending();
    EXPECT_TRUE(hot->isEmpty());
    ASSERT_TRUE(hot->shouldRefresh());
    hot->download();
    finishRequests();
    ASSERT_EQ(hot->getCount(), 2);
    const RecordedRequest* list = lastRequestTo("/api/levels/hot");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->header("X-KPQ-SESSION-TOKEN"), "tok-1200");

    LevelData* fox = hot->findById(100001);
    ASSERT_NE(fox, nullptr);
    // The fraction is dropped: 42.7 is posted, stored and later read back as 42.
    StateManager::getInstance().setFinished(fox, 42.7f, true);
    finishRequests();
    const RecordedRequest* posted = lastRequestTo("/api/levels/100001/finished");
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->header("X-KPQ-SESSION-TOKEN"), "tok-1200");
    EXPECT_EQ(json::parse(posted->body), (json{{"time", 42}}));
    EXPECT_EQ(fox->getWorldTime(), 51.f) << "the reply's average";
    {
        // The inner scope lets go of the row before restart() closes the database.
        auto row = DbHelper::open().query("SELECT bestTime FROM finished WHERE levelId = 100001");
        ASSERT_TRUE(row->next()) << "the finish is in the database at once";
        EXPECT_EQ(row->getInt(0), 42);
    }

    // Second launch: the list shows from its cache before anything is asked, then the server's newer
    // list replaces it; the finish stays on the level.
    restart();
    hotReply = R"({"levels": [{"id": 100003, "name": "Owl"}, {"id": 100001, "name": "Fox"}]})";
    // Taken after the restart and before the managers are used, so a request made just to show the
    // cached list would raise the count.
    size_t sentBefore = server.requestCount();
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());
    EXPECT_EQ(AccountManager::getInstance()->getAccount().id, 1200u);
    LevelDataSource* cached = LevelManager::getInstance().getTrending();
    ASSERT_EQ(cached->getCount(), 2);
    EXPECT_EQ(cached->getLevels()[0]->name, "Fox");
    EXPECT_TRUE(cached->getLevels()[0]->isFinished());
    EXPECT_EQ(cached->getLevels()[0]->getClearTime(), 42.f);
    EXPECT_FALSE(cached->getLevels()[1]->isFinished());
    EXPECT_EQ(server.requestCount(), sentBefore) << "the cached list needs no request";
    ASSERT_TRUE(cached->shouldRefresh());
    cached->download();
    finishRequests();
    ASSERT_EQ(cached->getCount(), 2);
    EXPECT_EQ(cached->getLevels()[0]->name, "Owl");
    EXPECT_FALSE(cached->getLevels()[0]->isFinished());
    // The finish belongs to the level's id and not its place: Fox has moved from first to second
    // and is still finished, while Owl, now first, is not.
    EXPECT_TRUE(cached->findById(100001)->isFinished());
    EXPECT_EQ(lastRequestTo("/api/levels/hot")->header("X-KPQ-SESSION-TOKEN"), "tok-1200")
        << "the stored session";

    // Third launch, without the network: the newest list, the account and the finish are all there.
    restart();
    // From here nothing can be downloaded, so the token, list and finish must all come from
    // storage.
    server.stop();
    EXPECT_EQ(AccountManager::getInstance()->getToken(), "tok-1200");
    LevelDataSource* offline = LevelManager::getInstance().getTrending();
    ASSERT_EQ(offline->getCount(), 2);
    // Owl in first place shows that the second download also replaced the cached list.
    EXPECT_EQ(offline->getLevels()[0]->name, "Owl");
    ASSERT_NE(offline->findById(100001), nullptr);
    EXPECT_EQ(offline->findById(100001)->getClearTime(), 42.f);
    EXPECT_EQ(StateManager::getInstance().getFinishCount(), 1);
    auto rows = DbHelper::open().query("SELECT levelId, bestTime FROM finished");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt(0), 100001);
    EXPECT_EQ(rows->getInt(1), 42);
    // Two restarts and a new list have left exactly one row for the one finish.
    EXPECT_FALSE(rows->next());
}

} // namespace
