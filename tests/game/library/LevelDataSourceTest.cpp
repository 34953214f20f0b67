/*
 * Exercises one level list at a time: the strings and flags that follow from its type, filling it
 * from a cache file or a JSON reply, placing and removing entries, and keeping track of finished
 * levels. Lists are created straight from a type or a user, fed by files written into the
 * fixture's storage or by parseJson(), and read back as plain ids. Listeners live on the test's
 * stack, so the tests that add one take it off again before they end.
 */
#include "game/library/LevelDataSource.h"

#include "game/library/LevelData.h"
#include "game/online/User.h"
#include "tests/support/GameStorageFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game;
using T = LevelDataSourceType;

namespace {

class LevelDataSourceTest : public testsupport::GameStorageFixture {
protected:
    void writeCache(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    // Keeps list order and repeated ids, so one comparison checks content, position and duplicates
    // together.
    static std::vector<int> ids(const LevelDataSource& source) {
        std::vector<int> out;
        for (const auto& level : source.getLevels())
            out.push_back(level->id);
        return out;
    }

    // Open for the whole test, because some create() results are passed straight to append() or
    // insert() and no RefPtr here holds them.
    eng::AutoreleasePool pool_;
};

struct CountingListener : LevelDataChangedListener {
    int changed = 0;
    int failed = 0;
    void onLevelDataChanged() override { ++changed; }
    void onLoadFailed() override { ++failed; }
};

TEST_F(LevelDataSourceTest, EveryTypeHasItsNamePathCacheFileAndEditability) {
    struct Case {
        T type;
        const char* name;
        const char* path;
        const char* cache;
        bool editable;
    };
    // The empty strings are expectations too: Spam has a path but no cache file, Builtin a cache
    // file but no path, and Special has neither.
    const Case cases[] = {
        {T::Mine, "MY ARTWORK", "levels/my", "my", true},
        {T::Liked, "FAVORITE", "levels/liked", "liked", false},
        {T::Builtin, "", "", "kpq", false},
        {T::Trending, "POPULAR", "levels/hot", "hot", false},
        {T::Recent, "RECENT", "levels/recent", "recent", false},
        {T::Spam, "SPAM", "admin/spams", "", false},
        {T::Admin, "GALLERY", "admin/levels", "admin", true},
        {T::Daily, "", "levels/daily", "daily", false},
        {T::Special, "", "", "", false},
        {T::Legacy, "", "admin/legacy", "", true},
    };
    for (const Case& c : cases) {
        eng::RefPtr<LevelDataSource> source(LevelDataSource::create(c.type));
        EXPECT_EQ(source->getName(), c.name) << c.name;
        EXPECT_EQ(source->getDownloadUrl(), c.path) << c.name;
        EXPECT_EQ(source->getCacheFile(), c.cache) << c.name;
        EXPECT_EQ(source->isEditable(), c.editable) << c.name;
    }
    // A list made from a user takes its name and path from that user, so id 42 gives
    // "user/42/levels". It has no cache file and cannot be edited.
    eng::RefPtr<User> author(User::create(42));
    author->name = "Ann";
    eng::RefPtr<LevelDataSource> theirs(LevelDataSource::create(author.get()));
    EXPECT_EQ(theirs->getType(), T::User);
    EXPECT_EQ(theirs->getName(), "Ann");
    EXPECT_EQ(theirs->getDownloadUrl(), "user/42/levels");
    EXPECT_EQ(theirs->getCacheFile(), "");
    EXPECT_FALSE(theirs->isEditable());
}

TEST_F(LevelDataSourceTest, UploadTargets) {
    struct Case {
        T type;
        int id;
        const char* url;
    };
    // Id 0 stands for a level not uploaded yet and gives the collection's address; any other id
    // here gives the address of that one level. Mine and the administrator lists use different
    // paths, and an empty string means the list takes no uploads.
    const Case cases[] = {
        {T::Mine, 0, "levels"},
        {T::Mine, 100007, "levels/100007"},
        {T::Admin, 0, "admin/levels"},
        {T::Admin, 100007, "admin/level/100007"},
        {T::Spam, 100007, "admin/level/100007"},
        {T::Legacy, 0, "admin/levels"},
        {T::Trending, 100007, ""},
        {T::Liked, 0, ""},
    };
    for (const Case& c : cases) {
        eng::RefPtr<LevelDataSource> source(LevelDataSource::create(c.type));
        eng::RefPtr<LevelData> level(LevelData::create(c.id));
        source->append(level.get());
        EXPECT_EQ(source->getUploadUrl(level.get()), c.url) << getDataSourceName(c.type) << " " << c.id;
    }
}

TEST_F(LevelDataSourceTest, CacheFileFillsTheListWithItsAuthor) {
    // The second level names author 9002 while the list as a whole names 9001, so the loop below
    // shows which of the two wins.
    writeCache("hot", R"({"user": {"id": 9001, "name": "Bo"},
        "levels": [{"id": 100001, "name": "Cat"}, {"id": 100002, "user": {"id": 9002}}]})");
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    CountingListener listener;
    hot->addListener(&listener);
    ASSERT_TRUE(hot->loadCache());
    // One notice for the whole file, not one for each of its two levels.
    EXPECT_EQ(listener.changed, 1);
    EXPECT_EQ(ids(*hot), (std::vector<int>{100001, 100002}));
    ASSERT_NE(hot->getUser(), nullptr);
    EXPECT_EQ(hot->getUser()->id, 9001u);
    for (const auto& level : hot->getLevels()) {
        EXPECT_EQ(level->source, hot.get());
        EXPECT_EQ(level->user.get(), hot->getUser()); // the reply's user is every level's author
    }
    EXPECT_EQ(hot->getLevels()[0]->name, "Cat");

    // A reply without "user" keeps the user; reload reads the file again.
    writeCache("hot", R"({"levels": [{"id": 100003}]})");
    // The new content replaces the old: 100001 and 100002 are gone, and 100003 is not added behind
    // them.
    hot->reload();
    EXPECT_EQ(ids(*hot), (std::vector<int>{100003}));
    EXPECT_EQ(hot->getUser()->id, 9001u);
    hot->removeListener(&listener);
}

TEST_F(LevelDataSourceTest, ListsWithoutCacheFileOrWithABrokenOneStayEmpty) {
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(T::Recent));
    EXPECT_FALSE(recent->loadCache()); // no file
    // Cut off inside the first level. The load has to fail as a whole, without leaving that level
    // in the list.
    writeCache("recent", R"({"levels": [{"id": 1)");
    EXPECT_FALSE(recent->loadCache());
    EXPECT_TRUE(recent->isEmpty());
    writeCache("spam", R"({"levels": [{"id": 100001}]})"); // Spam lists are never stored
    eng::RefPtr<LevelDataSource> spam(LevelDataSource::create(T::Spam));
    EXPECT_FALSE(spam->loadCache());
}

TEST_F(LevelDataSourceTest, AReplyThatIsNoListLeavesTheListAsItWas) {
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    ASSERT_TRUE(hot->parseJson(R"({"levels": [{"id": 100001}, {"id": 100002}]})"));
    // In turn: no text, two documents that are not objects, "levels" that is not an array, entries
    // that are not objects, and text that breaks off. The old entries may be dropped only once the
    // reply has proved usable.
    const char* bad[] = {"", "[]", "null", R"({"levels": 3})", R"({"levels": [1, 2]})", "{\"levels\": ["};
    for (const char* text : bad) {
        EXPECT_FALSE(hot->parseJson(text)) << text;
        EXPECT_EQ(ids(*hot), (std::vector<int>{100001, 100002})) << text;
    }
    EXPECT_TRUE(hot->parseJson("{}")); // a list reply with no levels empties the list
    EXPECT_TRUE(hot->isEmpty());
}

TEST_F(LevelDataSourceTest, PackagedAndDailyListsRefreshOnlyWhenEmpty) {
    // For these two types a single entry is enough to turn the answer from true to false. The
    // Trending list below also holds one level and still wants a refresh.
    for (T type : {T::Builtin, T::Daily}) {
        eng::RefPtr<LevelDataSource> source(LevelDataSource::create(type));
        EXPECT_TRUE(source->shouldRefresh());
        source->append(LevelData::create(100001));
        EXPECT_FALSE(source->shouldRefresh());
    }
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    hot->append(LevelData::create(100001));
    EXPECT_TRUE(hot->shouldRefresh()); // never downloaded
}

TEST_F(LevelDataSourceTest, InsertingPlacesTheLevelOrACopyOfIt) {
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    CountingListener listener;
    hot->addListener(&listener);
    eng::RefPtr<LevelData> a(LevelData::create(100001)), b(LevelData::create(100002));
    hot->append(a.get());
    // Without a position the level goes to the front. The list grows as b, a; then b, a, 100003;
    // then the insertion at 1 gives b, copy of a, a, 100003.
    hot->insert(b.get());
    hot->insert(99, LevelData::create(100003)); // past the end: appended
    hot->insert(1, a.get());                    // already listed: a second entry of its own
    EXPECT_EQ(ids(*hot), (std::vector<int>{100002, 100001, 100001, 100003}));
    // The original was pushed on to index 2, and the new entry at index 1 is a separate object
    // that belongs to the same list.
    EXPECT_EQ(hot->getLevels()[2].get(), a.get());
    EXPECT_NE(hot->getLevels()[1].get(), a.get());
    EXPECT_EQ(hot->getLevels()[1]->source, hot.get());
    EXPECT_EQ(listener.changed, 4);
    // Takes out the copy at index 1, so the original moves back there. This is the fifth notice,
    // after four for the insertions.
    hot->removeById(100001); // the first of that id
    EXPECT_EQ(hot->getLevels()[1].get(), a.get());
    hot->removeById(4242); // none: no notice
    EXPECT_EQ(listener.changed, 5);
    hot->removeListener(&listener);
}

TEST_F(LevelDataSourceTest, FinishBookkeeping) {
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(T::Trending));
    eng::RefPtr<LevelData> a(LevelData::create(100001)), b(LevelData::create(100002));
    hot->append(a.get());
    hot->append(b.get());
    hot->setFinished(a.get(), true); // not counted yet: the count starts when first asked
    EXPECT_EQ(hot->getFinishCount(), 0);
    hot->setFinished(b.get(), true);
    // With false the finish is still recorded as new, but the count neither rises nor falls. The
    // count goes 0, 1, 1, while the new finishes are a, b, b, which makes three.
    hot->setFinished(b.get(), false);
    EXPECT_EQ(hot->getFinishCount(), 1);
    EXPECT_EQ(hot->getNewFinished().size(), 3u); // repeats allowed
    EXPECT_TRUE(hot->isNewFinished(b.get()));
    hot->clearLastFinish();
    EXPECT_FALSE(hot->hasNewFinished());
}

} // namespace
