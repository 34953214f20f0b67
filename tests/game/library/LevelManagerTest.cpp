/*
 * Checks the side of LevelManager that works from local storage: making lists on demand, finding a
 * level by id among them, and forgetting a level everywhere except in the packaged list. Cache
 * files are written before a list is first asked for, because that first call reads them. The
 * manager and the build configuration are shared by the whole process, so the fixture unloads the
 * manager around every test and puts the administrator token back.
 */
#include "game/library/LevelManager.h"

#include "game/base/BuildConfig.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataCache.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using T = LevelDataSourceType;
using nlohmann::json;

namespace {

class LevelManagerTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        // Makes sure the lists are built from this test's files and not left over from another
        // test.
        LevelManager::unload();
        previousToken_ = nimbo::BuildConfig::shared().adminToken;
    }
    void TearDown() override {
        nimbo::BuildConfig::shared().adminToken = previousToken_;
        // Comes before the base class cleans up, so the lists go while the test's storage is still
        // in place.
        LevelManager::unload();
        GameStorageFixture::TearDown();
    }
    void writeCache(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    static LevelManager& manager() { return LevelManager::getInstance(); }

    eng::AutoreleasePool pool_;
    std::string previousToken_;
};

struct CountingListener : LevelDataChangedListener {
    int changed = 0;
    void onLevelDataChanged() override { ++changed; }
};

TEST_F(LevelManagerTest, ListsAreMadeOnceAndReadTheirCache) {
    writeCache("liked", R"({"levels": [{"id": 100001}]})");
    LevelDataSource* liked = manager().getLiked();
    ASSERT_NE(liked, nullptr);
    EXPECT_EQ(liked->getType(), T::Liked);
    EXPECT_EQ(liked->getCount(), 1);
    // The lookup by type and the named getter give the same object, so a change made through one
    // is seen through the other.
    EXPECT_EQ(manager().getDataSource(T::Liked), liked);
    EXPECT_EQ(manager().getTrending()->getType(), T::Trending);
    EXPECT_EQ(manager().getRecents()->getType(), T::Recent);
    EXPECT_EQ(manager().getSpams()->getType(), T::Spam);

    EXPECT_EQ(manager().getDataSource(T::Unknown), nullptr);
    // Lists of type User depend on a particular user, so the type alone cannot name one;
    // getUserLevels() is the way to get them.
    EXPECT_EQ(manager().getDataSource(T::User), nullptr);
    EXPECT_EQ(manager().getAdminLevels(), nullptr); // not the administrator build
    // The token is looked at on each call: the null answer just above is not remembered, and the
    // list appears as soon as a token is set.
    nimbo::BuildConfig::shared().adminToken = "admin-session";
    ASSERT_NE(manager().getAdminLevels(), nullptr);
    EXPECT_EQ(manager().getAdminLevels()->getType(), T::Admin);

    eng::RefPtr<User> author(User::create(77));
    // The manager makes a new list on every call, so the test holds its own references to both.
    eng::RefPtr<LevelDataSource> a(manager().getUserLevels(author.get()));
    eng::RefPtr<LevelDataSource> b(manager().getUserLevels(author.get()));
    EXPECT_NE(a.get(), b.get()); // a fresh list for every screen
    EXPECT_EQ(a->getUser(), author.get());
}

TEST_F(LevelManagerTest, PackagedLevelsAreReadOnFirstCall) {
    testsupport::RecordingHost host;
    host.setZipEntry("builtin.dat", "index", json::to_msgpack(json::array({{{"id", 31}}, {{"id", 32}}})));
    BuiltinDataSource* builtin = manager().getKPQLevels();
    EXPECT_EQ(builtin->getCount(), 2);
    EXPECT_EQ(manager().getKPQLevels(), builtin);
    // Only the first of the two calls reads the index; the second returns the list already made.
    EXPECT_EQ(host.callsNamed("readZipEntry").size(), 1u);
}

TEST_F(LevelManagerTest, LevelByIdComesFromTheLowestListTypeHoldingIt) {
    writeCache("hot", R"({"levels": [{"id": 100005, "name": "hot copy"}]})");
    writeCache("liked", R"({"levels": [{"id": 100005, "name": "liked copy"}]})");
    manager().getTrending(); // made first, still searched after Liked
    manager().getLiked();
    LevelData* found = nullptr;
    // For a level found in a list the callback runs before the call returns, so the result can be
    // checked right away.
    manager().loadLevelById(100005, [&](LevelData* level) { found = level; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "liked copy");
    EXPECT_EQ(found->source, manager().getLiked());
}

TEST_F(LevelManagerTest, ForgettingALevelLeavesThePackagedListAlone) {
    testsupport::RecordingHost host;
    // The same id stands in the packaged, Trending and Liked lists, to show which of them give it
    // up.
    host.setZipEntry("builtin.dat", "index", json::to_msgpack(json::array({{{"id", 100005}}})));
    writeCache("hot", R"({"levels": [{"id": 100005}, {"id": 100006}]})");
    writeCache("liked", R"({"levels": [{"id": 100005}]})");
    CountingListener hotListener, likedListener, recentListener;
    manager().getTrending()->addListener(&hotListener);
    manager().getLiked()->addListener(&likedListener);
    manager().getRecents()->addListener(&recentListener);
    manager().getKPQLevels();
    eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::create());
    LevelDataCache::shared().put(100005, picture.get());
    auto& db = DbHelper::open();
    // Two stored times, of which only the one for the forgotten level may disappear. The query
    // further down expects 100006 to be the single row left.
    db.execSql("INSERT INTO finished (levelId, bestTime) VALUES (?, ?)", 100005, 30);
    db.execSql("INSERT INTO finished (levelId, bestTime) VALUES (?, ?)", 100006, 40);

    manager().removeAllCached(100005);
    EXPECT_EQ(manager().getTrending()->getCount(), 1);
    EXPECT_EQ(manager().getLiked()->getCount(), 0);
    // Each list that lost an entry sends one notice.
    EXPECT_EQ(hotListener.changed, 1);
    EXPECT_EQ(likedListener.changed, 1);
    EXPECT_EQ(recentListener.changed, 0); // nothing to remove there
    EXPECT_EQ(manager().getKPQLevels()->getCount(), 1);
    // The picture is dropped from the shared cache along with the entries and the stored time.
    EXPECT_EQ(LevelDataCache::shared().get(100005), nullptr);
    auto rows = db.query("SELECT levelId FROM finished");
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->getInt(0), 100006);
    EXPECT_FALSE(rows->next());

    manager().notifyAllChanged();
    // This call sends a notice whether or not a list has changed: Trending goes from 1 to 2, and
    // Recent, untouched so far, from 0 to 1.
    EXPECT_EQ(hotListener.changed, 2);
    EXPECT_EQ(recentListener.changed, 1);
    // The listeners are local to this test, while the lists live on until TearDown() unloads the
    // manager, so they must be detached here.
    manager().getTrending()->removeListener(&hotListener);
    manager().getLiked()->removeListener(&likedListener);
    manager().getRecents()->removeListener(&recentListener);
}

} // namespace
