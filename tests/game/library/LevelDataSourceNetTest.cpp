/*
 * Runs level lists against a loopback server and real cache files, from the first read of a file
 * to downloads, publishing, deleting and ordering. A test writes cache files before it asks
 * LevelManager for a list, since the list fills from its file when it is first made. It then
 * registers replies, starts a call and runs finishRequests() before checking the result. Three
 * things are watched side by side: the callback's boolean, the listener counts and the list with
 * its file. They can differ, as a reply may arrive and still be unreadable.
 */
#include "game/library/LevelDataSource.h"

#include "game/base/BuildConfig.h"
#include "game/library/FileCache.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataCache.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/UserCache.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace game;
using T = LevelDataSourceType;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Keeps the two notices apart, because a failed load must not look like a changed list: a test can
// expect one to rise while the other stays at 0.
struct Listener : LevelDataChangedListener {
    int changed = 0;
    int failed = 0;
    void onLevelDataChanged() override { ++changed; }
    void onLoadFailed() override { ++failed; }
};

class LevelDataSourceNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        LevelManager::unload();
        DbHelper::close();
    }
    // Pending requests finish while their lists still exist. Unloading comes after that, and the
    // base fixture ends last.
    void TearDown() override {
        finishRequests();
        LevelManager::unload();
        DbHelper::close();
        GameServerFixture::TearDown();
    }
    void writeFile(const std::string& name, const std::string& text) {
        // A failed ASSERT leaves only this helper. The test is marked as failed but goes on
        // without the file.
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    std::string readFile(const std::string& name) {
        // The marker text makes a missing file differ from an empty one in a comparison.
        return eng::FileUtils::getInstance().readText(pathOf(name)).value_or("<missing>");
    }
    void reply(const std::string& method, const std::string& path, int status, const std::string& body) {
        // Calling this again for the same method and path puts a new reply in place of the old
        // one, which the tests that loop over replies rely on. Status and body are copied into the
        // handler, as it runs later.
        server.on(method, path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    // Keeps the order of the list, so comparing the result checks the order and duplicates as well
    // as which levels are there.
    static std::vector<int> ids(const LevelDataSource& source) {
        std::vector<int> out;
        for (const auto& level : source.getLevels())
            out.push_back(level->id);
        return out;
    }
    // What a list screen does when it is shown.
    static void showList(LevelDataSource& source) {
        if (source.shouldRefresh())
            source.download();
    }

    eng::AutoreleasePool pool_;
    testsupport::RecordingHost host_;
};

TEST_F(LevelDataSourceNetTest, AListFillsFromItsCacheThenFromTheServer) {
    writeFile("hot", R"({"levels": [{"id": 100001}]})");
    const std::string body =
        R"({"user":{"id":1200,"name":"Kit"},"levels":[{"id":100002},{"id":100003,"name":"Owl"}]})";
    reply("GET", "/api/levels/hot", 200, body);
    LevelDataSource* hot = LevelManager::getInstance().getTrending();
    // Checked before any download: the one level comes from the file written above.
    EXPECT_EQ(ids(*hot), (std::vector<int>{100001}));
    Listener listener;
    hot->addListener(&listener);
    std::vector<bool> results;
    hot->download([&](bool ok) { results.push_back(ok); });
    finishRequests();

    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(ids(*hot), (std::vector<int>{100002, 100003}));
    EXPECT_EQ(hot->getLevels()[1]->name, "Owl");
    EXPECT_EQ(hot->getLevels()[1]->source, hot);
    // The reply names its user once, at the top. A level without a user of its own takes that one.
    EXPECT_EQ(hot->getLevels()[1]->user->name, "Kit");
    EXPECT_EQ(listener.changed, 1);
    EXPECT_EQ(readFile("hot"), body); // stored as received
    EXPECT_EQ(hot->getLastDownload(), eng::Clock::nowSeconds());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/api/levels/hot");

    // The next launch reads what was stored.
    LevelManager::unload();
    // After unload() the list is built again from the stored file. No further request is needed to
    // get the two downloaded levels back.
    EXPECT_EQ(ids(*LevelManager::getInstance().getTrending()), (std::vector<int>{100002, 100003}));
    hot->removeListener(&listener);
}

TEST_F(LevelDataSourceNetTest, AFailedOrUnreadableReplyKeepsTheListAndItsCacheFile) {
    const std::string cached = R"({"levels": [{"id": 100001}]})";
    writeFile("recent", cached);
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    Listener listener;
    recent->addListener(&listener);
    struct Case {
        int status;
        const char* body;
        bool callbackOk;
    };
    // The callback tells whether the request got through, not whether the list could be read. A
    // 200 with a page of HTML or with levels that are no array therefore gives true, while the
    // listeners hear of a failure in all three cases.
    const Case cases[] = {
        {200, "<html>busy</html>", true}, {200, R"({"levels": 7})", true}, {500, "{}", false}};
    int failures = 0;
    for (const Case& c : cases) {
        reply("GET", "/api/levels/recent", c.status, c.body);
        std::vector<bool> results;
        recent->download([&](bool ok) { results.push_back(ok); });
        finishRequests();
        EXPECT_EQ(results, (std::vector<bool>{c.callbackOk})) << c.body;
        // The listener stays on across the cases, so its count must rise by one each time: 1, 2,
        // 3.
        EXPECT_EQ(listener.failed, ++failures) << c.body;
        EXPECT_EQ(ids(*recent), (std::vector<int>{100001})) << c.body;
        EXPECT_EQ(readFile("recent"), cached) << c.body;
        // A failed load does not count as a download, so the time stays at its starting value of
        // 0.
        EXPECT_EQ(recent->getLastDownload(), 0);
    }
    EXPECT_EQ(listener.changed, 0);
    recent->removeListener(&listener);
}

TEST_F(LevelDataSourceNetTest, ScreensShownWithinAMinuteShareOneDownload) {
    reply("GET", "/api/levels/hot", 200, R"({"levels": [{"id": 100001}]})");
    LevelDataSource* hot = LevelManager::getInstance().getTrending();
    // There is no cache file, so the first showing downloads. The second comes 30 seconds later
    // and must send nothing, which keeps the count at 1.
    showList(*hot);
    finishRequests();
    eng::Clock::advance(30);
    showList(*hot);
    finishRequests();
    EXPECT_EQ(server.requestCount(), 1u);
    eng::Clock::advance(31); // 61 seconds after the download
    showList(*hot);
    finishRequests();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(LevelDataSourceNetTest, OwnAndLikedListsRefreshOnlyForSocialAccounts) {
    writeFile("liked", R"({"levels": [{"id": 100001}]})");
    // The last argument says whether the account is a social one. Without it a list that already
    // has levels is left alone, and with it the same list wants a refresh.
    signIn("tok", 1200, false);
    EXPECT_FALSE(LevelManager::getInstance().getLiked()->shouldRefresh()); // the cached list stands
    signIn("tok", 1200, true);
    EXPECT_TRUE(LevelManager::getInstance().getLiked()->shouldRefresh());
    signIn("tok", 1200, false);
    // Builds the lists anew. No file was written for the own list, so it is empty and wants a
    // refresh even though the account is not a social one.
    LevelManager::unload();
    EXPECT_TRUE(LevelManager::getInstance().getMyLevels()->shouldRefresh()); // empty: nothing to keep
}

TEST_F(LevelDataSourceNetTest, OwnListReplyUpdatesTheAccountsNameAndAvatar) {
    signIn("tok", 1200);
    // The user in the reply has the id of the signed-in account, so its name and avatar are taken
    // over into the account as well as the list.
    reply("GET", "/api/levels/my", 200,
          R"({"user": {"id": 1200, "name": "Neo", "avatar": "a3"}, "levels": []})");
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    // The own list has its user before any download, taken from the sign-in.
    ASSERT_NE(mine->getUser(), nullptr);
    EXPECT_EQ(mine->getUser()->id, 1200u);
    mine->download();
    finishRequests();
    EXPECT_EQ(AccountManager::getInstance()->getAccount().name, "Neo");
    EXPECT_EQ(AccountManager::getInstance()->getAccount().avatar, "a3");
    EXPECT_EQ(server.requests()[0].header("X-KPQ-SESSION-TOKEN"), "tok");
}

TEST_F(LevelDataSourceNetTest, PublishingAddsTheLevelOnceAndCountsMilestones) {
    signIn("tok", 1200);
    // Four levels made so far, so the next publication is the fifth and reaches a milestone.
    writeFile("my", R"({"user": {"id": 1200, "created_count": 4},
        "levels": [{"id": 100001}, {"id": 100002}, {"id": 100003}, {"id": 100004}]})");
    writeFile("draft.json", "{}");
    // A new level is posted to the plain path and an existing one to a path with its id, so each
    // needs its own reply.
    reply("POST", "/api/levels", 200, R"({"id": 100050, "shareCode": "XyZ"})");
    reply("POST", "/api/levels/100050", 200, R"({"id": 100050, "shareCode": "XyZ"})");
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    eng::RefPtr<LevelData> level(LevelData::create());
    level->isTestPlay = true;
    level->setName("Frog");
    level->addShape().blocks.push_back({1, 1, {3}});
    std::vector<bool> results;
    mine->upload(level.get(), [&](bool ok) { results.push_back(ok); });
    finishRequests();

    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].target, "/api/levels");
    // The level is turned into JSON again after the reply has given it an id and a share code. The
    // match therefore also holds toUploadJson() to leaving those out.
    EXPECT_EQ(json::parse(server.requests()[0].body), level->toUploadJson());
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(ids(*mine), (std::vector<int>{100001, 100002, 100003, 100004, 100050}));
    EXPECT_EQ(level->shareCode, "XyZ");
    EXPECT_FALSE(level->isTestPlay);
    EXPECT_EQ(level->source, mine);
    EXPECT_EQ(mine->getUser()->createdCount, 5);
    // Two events come from one publication: the plain one, and one with the number because the
    // count went from 4 to 5.
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"DIY_published", "DIY_published_5"}));
    EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(pathOf("draft.json")));

    // Publishing it again updates the entry of that id.
    host_.clear();
    // A second object with the same id, so the list has to match by id and not by pointer. The
    // entry found under 100050 must then carry the new name.
    eng::RefPtr<LevelData> edited(LevelData::create(100050));
    edited->setName("Frog 2");
    edited->addShape().blocks.push_back({2, 2, {4}});
    mine->upload(edited.get(), [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(server.requests().back().target, "/api/levels/100050");
    EXPECT_EQ(mine->getCount(), 5);
    EXPECT_EQ(mine->findById(100050)->getName(), "Frog 2");
    EXPECT_EQ(mine->getUser()->createdCount, 5);
    // The count is still 5 after an update, so the milestone is reported again although no level
    // was added.
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"DIY_published", "DIY_published_5"}));
}

TEST_F(LevelDataSourceNetTest, AFailedPublishChangesNothing) {
    signIn("tok", 1200);
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    // An error status fails even with a usable id in its body. A 200 fails when its body is no
    // JSON or has no id, since the level could not be found on the server again.
    const std::pair<int, const char*> replies[] = {{500, R"({"id": 100050})"}, {200, "no json"}, {200, "{}"}};
    for (auto [status, body] : replies) {
        reply("POST", "/api/levels", status, body);
        eng::RefPtr<LevelData> level(LevelData::create());
        level->isTestPlay = true;
        std::vector<bool> results;
        mine->upload(level.get(), [&](bool ok) { results.push_back(ok); });
        finishRequests();
        EXPECT_EQ(results, (std::vector<bool>{false})) << body;
        EXPECT_TRUE(mine->isEmpty()) << body;
        // The mark is cleared only by success, so the drawing is still a test play and can be
        // published again.
        EXPECT_TRUE(level->isTestPlay) << body;
    }
    EXPECT_TRUE(host_.events().empty());

    // Another player's list has nowhere to publish to.
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    std::vector<bool> results;
    hot->upload(LevelData::create(), [&](bool ok) { results.push_back(ok); });
    // Answered inside the call, with no finishRequests() in between. The three requests counted
    // next are those of the loop above.
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(LevelDataSourceNetTest, DeletingAnOwnLevelForgetsItEverywhere) {
    signIn("tok", 1200);
    writeFile("my",
              R"({"user": {"id": 1200, "created_count": 2}, "levels": [{"id": 100001}, {"id": 100002}]})");
    writeFile("hot", R"({"levels": [{"id": 100001}]})");
    reply("DELETE", "/api/levels/100001", 200, "{}");
    auto& manager = LevelManager::getInstance();
    LevelDataSource* mine = manager.getMyLevels();
    // Loads the second list now, so that level 100001 is in memory twice when it is deleted and
    // both lists have to let it go.
    manager.getTrending();
    // A finished time for the level, which must disappear from the database along with it.
    DbHelper::open().execSql("INSERT INTO finished (levelId, bestTime) VALUES (?, ?)", 100001, 30);
    std::vector<bool> results;
    mine->remove(mine->findById(100001), [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(server.requests()[0].method, "DELETE");
    EXPECT_EQ(ids(*mine), (std::vector<int>{100002}));
    EXPECT_TRUE(manager.getTrending()->isEmpty());
    // The user's count follows the deletion, from 2 to 1.
    EXPECT_EQ(mine->getUser()->createdCount, 1);
    auto rows = DbHelper::open().query("SELECT COUNT(*) FROM finished");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt(0), 0);

    // A level of another player cannot be deleted from here.
    mine->remove(manager.getTrending()->findById(100001), [&](bool ok) { results.push_back(ok); });
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    eng::RefPtr<LevelData> theirs(LevelData::create(100009));
    hot->append(theirs.get());
    hot->remove(theirs.get(), [&](bool ok) { results.push_back(ok); });
    // Both refusals were reported inside their calls, and the request count stays at the one real
    // deletion.
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(LevelDataSourceNetTest, AdministratorsOrderTheGallery) {
    // Has to be set before the administrator list is asked for. It also goes out in the session
    // header in place of a player's token, as nobody is signed in here.
    nimbo::BuildConfig::shared().adminToken = "admin-secret";
    writeFile(
        "admin",
        R"({"levels": [{"id": 100001, "sort": 1}, {"id": 100002, "sort": 2}, {"id": 100003, "sort": 3}]})");
    reply("POST", "/api/admin/level/100003/order", 200, "{}");
    LevelDataSource* gallery = LevelManager::getInstance().getAdminLevels();
    ASSERT_NE(gallery, nullptr);
    Listener listener;
    gallery->addListener(&listener);
    std::vector<bool> results;
    // The new value 0 is below the 1 and 2 of the other levels, so sorting puts 100003 in front.
    // The list moves only after the server has agreed.
    gallery->updateOrder(gallery->findById(100003), 0, [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true}));
    EXPECT_EQ(json::parse(server.requests()[0].body), (json{{"o", 0}}));
    EXPECT_EQ(server.requests()[0].header("X-KPQ-SESSION-TOKEN"), "admin-secret");
    EXPECT_EQ(ids(*gallery), (std::vector<int>{100003, 100001, 100002}));
    EXPECT_EQ(listener.changed, 1);

    // A refused order changes nothing but still tells the listeners.
    reply("POST", "/api/admin/level/100002/order", 500, "{}");
    // If -5 were applied, 100002 would move to the front, so the unchanged ids show that the
    // refused value was dropped.
    gallery->updateOrder(gallery->findById(100002), -5, [&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(ids(*gallery), (std::vector<int>{100003, 100001, 100002}));
    EXPECT_EQ(listener.changed, 2);

    // Outside the administrator build nothing is sent and nobody is called.
    nimbo::BuildConfig::shared().adminToken.clear();
    gallery->updateOrder(gallery->findById(100001), 9, [&](bool ok) { results.push_back(ok); });
    finishRequests();
    // Still the two earlier results. A caller must not wait for this callback when there is no
    // administrator token.
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(server.requestCount(), 2u);
    gallery->removeListener(&listener);
}

TEST_F(LevelDataSourceNetTest, AnotherAccountDownloadsTheOwnListAfresh) {
    signIn("tok", 1200);
    reply("GET", "/api/levels/my", 200, R"({"levels": [{"id": 100007}]})");
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    // Kept to show that the list changes to another User object. Writing the new id into this one
    // would alter the profile of player 1200 for whoever else holds it.
    User* before = mine->getUser();
    AccountManager::getInstance()->notifyListeners(); // same player: nothing to fetch
    finishRequests();
    EXPECT_EQ(server.requestCount(), 0u);
    // A different id in the saved account is what sets off the download. The notice before it had
    // the same id and sent nothing.
    ASSERT_TRUE(AccountManager::getInstance()->saveAndNotify(
        R"({"user": {"id": 1300, "token": "t2", "name": "Zed"}})", false));
    finishRequests();
    EXPECT_EQ(mine->getUser()->id, 1300u);
    EXPECT_EQ(mine->getUser()->name, "Zed");
    EXPECT_EQ(mine->getUser(), UserCache::sharedCache().get(1300)); // the shared profile of that player
    EXPECT_EQ(before->id, 1200u);                                   // the other player's is untouched
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(ids(*mine), (std::vector<int>{100007}));
}

TEST_F(LevelDataSourceNetTest, PicturesMissingLocallyAreDownloadedAndKept) {
    const std::string picture = R"({"name": "Moth", "shapes": [[[3, 3, 7]]]})";
    reply("GET", "/api/levels/100070/data", 200, picture);
    reply("GET", "/api/levels/100071/data", 404, "{}");
    reply("GET", "/api/levels/100072/data", 200, "<html>maintenance</html>");
    // The level file cache is over its quota with older pictures.
    auto& files = eng::FileUtils::getInstance();
    // Five files of 524288 bytes each, 2621440 bytes in all.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(FileCache::getLevels()->write("10000" + std::to_string(i), std::string(512 * 1024, ' ')));
    // Files written at nearly the same moment could have equal times, and trimming by age might
    // then drop the new picture in place of an old one.
    std::this_thread::sleep_for(std::chrono::milliseconds(15)); // the downloaded file is changed later

    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    eng::RefPtr<LevelData> moth(LevelData::create(100070)), gone(LevelData::create(100071)),
        down(LevelData::create(100072));
    std::vector<bool> results;
    for (LevelData* level : {moth.get(), gone.get(), down.get()}) {
        hot->append(level);
        level->loadData([&](bool ok) { results.push_back(ok); });
    }
    finishRequests();
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(moth->getName(), "Moth");
    // readText() gives an optional, so a missing file compares as unequal and fails here too.
    EXPECT_EQ(files.readText(pathOf("lvCache/100070")), picture);
    EXPECT_FALSE(files.isFileExist(pathOf("lvCache/100071")));
    EXPECT_FALSE(files.isFileExist(pathOf("lvCache/100072"))); // an error page is not kept
    // Adds up what is left in the folder: storing the new picture must also have trimmed older
    // ones until the total fits the quota.
    int64_t total = 0;
    for (const std::string& name : files.listDirectory(pathOf("lvCache")))
        total += files.getFileSize(pathOf("lvCache/" + name));
    EXPECT_LE(total, FileCache::getLevels()->getQuota());

    // Kept in memory and on disk now: no second request, even after the memory copy is dropped.
    LevelDataCache::shared().clear(100070);
    // A fresh object with no picture of its own, so the name or shapes held by moth cannot help.
    // With the memory copy gone, the file is what it loads from.
    eng::RefPtr<LevelData> again(LevelData::create(100070));
    again->loadData([&](bool ok) { results.push_back(ok); });
    finishRequests();
    EXPECT_EQ(results.back(), true);
    EXPECT_EQ(server.requestCount(), 3u);
    LevelDataCache::shared().clear(100070);
}

TEST_F(LevelDataSourceNetTest, AdministratorLevelsAlwaysLoadTheirPictureFromTheServer) {
    nimbo::BuildConfig::shared().adminToken = "admin-secret";
    // The picture is written straight to disk and not through FileCache, so the folder has to be
    // made first.
    ASSERT_TRUE(eng::FileUtils::getInstance().createDirectory(pathOf("lvCache")));
    writeFile("lvCache/100080", R"({"name": "Old", "shapes": [[[1, 1, 1]]]})");
    reply("GET", "/api/levels/100080/data", 200, R"({"name": "Reviewed", "shapes": [[[1, 1, 2]]]})");
    // The type of the list decides here: its levels pass over the local copy, which for other
    // lists would save the request. The two pictures have different names, so the name tells which
    // one was loaded.
    eng::RefPtr<LevelDataSource> spams(LevelDataSource::create(T::Spam));
    eng::RefPtr<LevelData> level(LevelData::create(100080));
    spams->append(level.get());
    bool loaded = false;
    level->loadData([&](bool ok) { loaded = ok; });
    finishRequests();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(level->getName(), "Reviewed");
    LevelDataCache::shared().clear(100080);
}

} // namespace
