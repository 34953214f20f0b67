/*
 * Runs LevelManager against a loopback server and checks both what is sent and how the local lists
 * follow the reply, for likes, reports, verdicts on reports and levels fetched by id. Each test
 * sets up answers with reply(), makes its calls, and lets finishRequests() deliver the replies
 * before it checks their effects. Checks placed ahead of finishRequests() cover what must happen
 * without waiting for the server. The manager is one shared object, so it is unloaded before and
 * after every test.
 */
#include "game/library/LevelManager.h"

#include "game/base/BuildConfig.h"
#include "game/library/LevelData.h"
#include "game/online/UserCache.h"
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

class LevelManagerNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // Lists left from an earlier test would still hold that test's levels; after this they are
        // made again from the current storage.
        LevelManager::unload();
        signIn("tok", 1200);
    }
    void TearDown() override {
        // Replies still on their way change the manager's lists, so they are let in before the
        // manager is unloaded.
        finishRequests();
        LevelManager::unload();
        GameServerFixture::TearDown();
    }
    void writeFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    void reply(const std::string& method, const std::string& path, int status,
               const std::string& body = "{}") {
        // Status and body are captured by value, because the handler runs when a request comes in,
        // long after this function has returned.
        server.on(method, path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    // A level of the popular list, liked or not, by an author with 10 likes.
    LevelData* popularLevel(int id, bool liked) {
        // The extra pair of braces around the level makes it an array of one; without it the key
        // and value pairs would turn "levels" itself into an object.
        writeFile("hot", json{{"levels",
                               {{{"id", id},
                                 {"name", "Hen"},
                                 {"liked", liked},
                                 {"likes", 3},
                                 {"user", {{"id", 1500}, {"like_count", 10}}}}}}}
                             .dump());
        LevelDataSource* hot = manager().getTrending();
        // The list may have been made already, with an older file read into it, as in the second
        // use within one test. Only a reload is sure to pick up the file just written.
        hot->reload();
        return hot->findById(id);
    }
    static LevelManager& manager() { return LevelManager::getInstance(); }

    eng::AutoreleasePool pool_;
};

TEST_F(LevelManagerNetTest, ALikeShowsAtOnceAndPutsACopyAtTheTopOfTheLikedList) {
    writeFile("liked", R"({"levels": [{"id": 100001}]})");
    reply("POST", "/api/levels/100005/like", 200);
    LevelData* hen = popularLevel(100005, false);
    manager().like(hen);
    // The like is applied as soon as it is asked for: the level goes from 3 to 4 and its author
    // from 10 to 11.
    EXPECT_TRUE(hen->isLiked()); // before the reply
    EXPECT_EQ(hen->getLikes(), 4);
    EXPECT_EQ(hen->user->likeCount, 11);
    finishRequests();

    ASSERT_EQ(server.requestCount(), 1u);
    const RecordedRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/levels/100005/like");
    // The address says everything, so the request has neither a body nor a content type.
    EXPECT_EQ(request.body, "");
    EXPECT_FALSE(request.hasHeader("Content-Type"));
    LevelDataSource* liked = manager().getLiked();
    ASSERT_EQ(liked->getCount(), 2);
    LevelData* top = liked->getLevels()[0].get();
    EXPECT_EQ(top->id, 100005);
    // The entry on top is a copy that belongs to the Liked list, while the original stays in the
    // Trending list.
    EXPECT_NE(top, hen);
    EXPECT_EQ(top->source, liked);
    EXPECT_EQ(hen->source, manager().getTrending());
    EXPECT_TRUE(top->isLiked());
    EXPECT_EQ(top->getName(), "Hen");

    manager().like(hen); // liked already: nothing is sent
    finishRequests();
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(LevelManagerNetTest, ARefusedLikeOrUnlikeFlipsBack) {
    struct Case {
        bool likedBefore;
        int status;
        bool likedAfter;
        int likesAfter;
        int likedListCount;
    };
    // Every case starts from 3 likes. A like goes to 4 and falls back to 3 when refused; an unlike
    // goes to 2 and returns to 3. The Liked list gains or loses its entry only when the server
    // agrees.
    const Case cases[] = {
        {false, 200, true, 4, 1},
        {false, 500, false, 3, 0},
        {true, 200, false, 2, 0},
        {true, 403, true, 3, 1},
    };
    for (const Case& c : cases) {
        // Drops the lists of the previous round, so this one reads the files written below.
        LevelManager::unload();
        signIn("tok", 1200);
        // Written in every round, with "{}" for an empty list, since the file from the round
        // before is still there.
        writeFile("liked", c.likedBefore ? R"({"levels": [{"id": 100005, "liked": true}]})" : "{}");
        reply("POST", "/api/levels/100005/like", c.status);
        reply("POST", "/api/levels/100005/unlike", c.status);
        LevelData* hen = popularLevel(100005, c.likedBefore);
        if (c.likedBefore)
            manager().unlike(hen);
        else
            manager().like(hen);
        finishRequests();
        EXPECT_EQ(hen->isLiked(), c.likedAfter) << c.likedBefore << c.status;
        EXPECT_EQ(hen->getLikes(), c.likesAfter) << c.likedBefore << c.status;
        // The author starts at 10 and moves by the same amount as the level: 4 likes give 11, and
        // 2 give 9.
        EXPECT_EQ(hen->user->likeCount, 10 + c.likesAfter - 3) << c.likedBefore << c.status;
        EXPECT_EQ(manager().getLiked()->getCount(), c.likedListCount) << c.likedBefore << c.status;
    }
    // The server counts across all rounds, so this means one request for each case.
    EXPECT_EQ(server.requestCount(), 4u);
    manager().unlike(popularLevel(100006, false)); // not liked: nothing is sent
    finishRequests();
    EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(LevelManagerNetTest, ReportsAndVerdictsOnThem) {
    nimbo::BuildConfig::shared().adminToken = "admin-secret";
    writeFile("hot", R"({"levels": [{"id": 100005}]})");
    reply("POST", "/api/levels/100005/report", 200);
    reply("POST", "/api/admin/spams/100005/accept", 500);
    reply("POST", "/api/admin/spams/100005/ignore", 200);
    LevelData* hen = manager().getTrending()->findById(100005);
    LevelDataSource* spams = manager().getSpams();
    // A second object with the same id as the one in the Trending list, because each list has its
    // own entry for a level.
    eng::RefPtr<LevelData> reported(LevelData::create(100005));
    spams->append(reported.get());

    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    manager().report(hen, record);
    // Waiting after every call fixes the order of the results and lets the state of the list be
    // checked between the two verdicts.
    finishRequests();
    manager().acceptReport(reported.get(), record);
    finishRequests();
    EXPECT_EQ(spams->getCount(), 1); // refused: still listed
    manager().ignoreReport(reported.get(), record);
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(spams->isEmpty());
    EXPECT_EQ(manager().getTrending()->getCount(), 1); // a report changes nothing here
    for (const RecordedRequest& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, "");
    }
    // The report goes out with the player's session token, the verdict below with the
    // administrator's token.
    EXPECT_EQ(server.requests()[0].header("X-KPQ-SESSION-TOKEN"), "tok");
    EXPECT_EQ(server.requests()[2].header("X-KPQ-SESSION-TOKEN"), "admin-secret");
}

TEST_F(LevelManagerNetTest, LevelsByIdFromTheListsOrTheServer) {
    testsupport::RecordingHost host;
    // Id 17 is put in the packaged list on purpose. The lookup must still ask the server for it,
    // and the 404 then gives null.
    host.setZipEntry("builtin.dat", "index", json::to_msgpack(json::array({{{"id", 17}}})));
    manager().getKPQLevels();
    writeFile("recent", R"({"levels": [{"id": 100005}]})");
    // Makes the list and reads its file, so 100005 is at hand when the lookup starts.
    manager().getRecents();
    reply("GET", "/api/levels/100009", 200,
          R"({"id": 100009, "name": "Yak", "user": {"id": 1500, "name": "Al"}})");
    reply("GET", "/api/levels/17", 404);
    // A successful status with a body that is not JSON; the caller gets null, as it does for the
    // 404.
    reply("GET", "/api/levels/100010", 200, "oops");

    std::vector<eng::RefPtr<LevelData>> found;
    // Holds a reference to each level, which keeps it alive after the callback, and stores null
    // for a failed lookup.
    auto record = [&](LevelData* level) { found.emplace_back(level); };
    manager().loadLevelById(100005, record);
    EXPECT_EQ(found.size(), 1u); // at once from the list
    manager().loadLevelById(100009, record);
    manager().loadLevelById(17, record); // the packaged list is not searched
    manager().loadLevelById(100010, record);
    finishRequests();
    // Four answers but three requests, as the first came from a list. The checks by index rely on
    // the replies being delivered in the order of the calls.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0]->source, manager().getRecents());
    ASSERT_NE(found[1], nullptr);
    EXPECT_EQ(found[1]->name, "Yak");
    // A level fetched on its own belongs to no list, but its author is the object in the shared
    // user cache.
    EXPECT_EQ(found[1]->source, nullptr);
    EXPECT_EQ(found[1]->user.get(), UserCache::sharedCache().get(1500));
    EXPECT_EQ(found[2], nullptr);
    EXPECT_EQ(found[3], nullptr);
    ASSERT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.requests()[1].target, "/api/levels/17");
}

} // namespace
