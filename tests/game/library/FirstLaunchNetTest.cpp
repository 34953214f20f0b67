#include "game/library/LevelManager.h"
#include "game/model/LevelData.h"
#include "game/online/AccountManager.h"
#include "game/storage/DbHelper.h"
#include "game/storage/StateManager.h"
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
        LevelManager::unload();
    }
    void TearDown() override {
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
    server.on("GET", "/api/levels/hot", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"levels": [{"id": 100001, "name": "Fox"}, {"id": 100002}]})");
    });
    server.on("POST", "/api/levels/100001/finished",
              [](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });

    // First launch: no account, no cached list.
    bool signedIn = false;
    AccountManager::getInstance()->signInAnonymously([&](bool ok) { signedIn = ok; });
    finishRequests();
    ASSERT_TRUE(signedIn);
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());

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
    StateManager::getInstance().setFinished(fox, 42.7f, true);
    finishRequests();
    const RecordedRequest* posted = lastRequestTo("/api/levels/100001/finished");
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(json::parse(posted->body), (json{{"time", 42}}));

    // The next launch: the account, the list and the finish come back without the network.
    restart();
    server.stop();
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());
    EXPECT_EQ(AccountManager::getInstance()->getAccount().id, 1200u);
    LevelDataSource* again = LevelManager::getInstance().getTrending();
    ASSERT_EQ(again->getCount(), 2);
    EXPECT_EQ(again->getLevels()[0]->name, "Fox");
    EXPECT_TRUE(again->getLevels()[0]->isFinished());
    EXPECT_EQ(again->getLevels()[0]->getClearTime(), 42.f);
    EXPECT_FALSE(again->getLevels()[1]->isFinished());
    auto rows = DbHelper::open().query("SELECT levelId, bestTime FROM finished");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt(0), 100001);
    EXPECT_EQ(rows->getInt(1), 42);
}

} // namespace
