/*
 * Exercises single level records together with the shared state their answers depend on: JSON in
 * and out, copies, likes, finishing, locking, and loading the picture in the background.
 * StateManager holds finish times and unlocks, LevelDataCache holds pictures by id, and the type
 * of the list a level belongs to can decide whether it counts as finished. The fixture moves the
 * writable path to a temporary directory, and tests that wait for a load call settle() before they
 * look at the result. Several tests clear their ids from the picture cache themselves, since the
 * fixture does not.
 */
#include "game/library/LevelData.h"

#include "game/library/BuiltinDataSource.h"
#include "game/library/FileCache.h"
#include "game/library/LevelDataCache.h"
#include "game/library/LevelDataSource.h"
#include "game/library/StateManager.h"
#include "game/online/UserCache.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using nlohmann::json;

namespace {

class LevelDataTest : public testing::Test {
protected:
    void SetUp() override {
        previousWritable_ = eng::FileUtils::getInstance().getWritablePath();
        eng::FileUtils::getInstance().setWritablePath(dir_.str());
        // Has to follow the change of path, so that progress is read from the temporary directory
        // and not carried over from an earlier test.
        StateManager::getInstance().loadLocalUserData();
    }
    // The order matters: writes still under way must end in the temporary directory, so they are
    // waited for before the path goes back. The state is reloaded last, from the restored path.
    void TearDown() override {
        settle(); // unlocks write their file in the background
        eng::FileUtils::getInstance().setWritablePath(previousWritable_);
        StateManager::getInstance().loadLocalUserData();
    }

    // Lets background loads finish and their completions run.
    void settle() {
        // Workers first, then the main queue: draining first would miss the completions of loads
        // that are still running. This is a single pass, so background work started by one of
        // those completions needs another settle().
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        eng::MainThreadQueue::shared().drain();
    }

    eng::AutoreleasePool pool_;
    testsupport::TempDir dir_;
    std::string previousWritable_;
};

// Packaged pictures are given to the host as MessagePack; this lets the tests write them as
// readable JSON.
std::vector<uint8_t> pictureBytes(const char* text) {
    return json::to_msgpack(json::parse(text));
}

} // namespace

TEST_F(LevelDataTest, ReadsARecordSharingAuthorsAndCachingThePicture) {
    eng::RefPtr<LevelData> a(LevelData::create());
    a->readJson(json::parse(R"({"id": 100123, "name": "Fox", "liked": true, "likes": 12, "comments": 3,
        "sort": 9, "shareCode": "aB3", "user": {"id": 777, "name": " Ann ", "like_count": 40},
        "data": {"name": " Fox picture ", "speed": 0.25, "shapes": [[[1, 1, 2]]]}})"));
    EXPECT_EQ(a->id, 100123);
    EXPECT_EQ(a->name, "Fox");
    EXPECT_TRUE(a->liked);
    EXPECT_EQ(a->likes, 12);
    EXPECT_EQ(a->commentCount, 3);
    EXPECT_EQ(a->sort, 9);
    EXPECT_EQ(a->shareCode, "aB3");
    ASSERT_TRUE(a->user);
    // Spaces around names are cut off on reading, for the author here and for the picture's name
    // below.
    EXPECT_EQ(a->user->name, "Ann");
    ASSERT_TRUE(a->data);
    // The picture's own name wins over the record's, which stays "Fox" in the name field.
    EXPECT_EQ(a->getName(), "Fox picture");
    // The cache holds the very object attached to the level, not a second copy of it.
    EXPECT_EQ(LevelDataCache::shared().get(100123), a->data.get());

    eng::RefPtr<LevelData> b(LevelData::create());
    b->readJson(json::parse(R"({"id": 100124, "user": {"id": 777, "name": "Ann B"}})"));
    // Both records carry user 777 and so share one User object. Reading b therefore renames a's
    // author too, while the like count, absent from the second record, stays at 40.
    EXPECT_EQ(b->user.get(), a->user.get());
    EXPECT_EQ(a->user->name, "Ann B"); // the newest profile data everywhere
    EXPECT_EQ(a->user->likeCount, 40);

    // Ill-typed members keep what was there.
    a->readJson(json::parse(R"({"id": "x", "liked": 1, "likes": 2.5, "name": null, "data": 3})"));
    EXPECT_EQ(a->id, 100123);
    EXPECT_TRUE(a->liked);
    // 2.5 is not cut down to 2; the earlier 12 stays. In the same way "data": 3 does not detach
    // the picture.
    EXPECT_EQ(a->likes, 12);
    EXPECT_EQ(a->name, "Fox");
    EXPECT_TRUE(a->data);
    LevelDataCache::shared().clear(100123);
}

TEST_F(LevelDataTest, UploadFormHasExactlyItsKeys) {
    eng::RefPtr<LevelData> level(LevelData::create(100200));
    level->name = "ignored when the picture has a name";
    level->setSpeed(0.3f);
    // Goes to the picture, because setSpeed() has just attached one. The record's name keeps the
    // text set above, and "Owl" is what the form carries in both places.
    level->setName("Owl");
    ShapeData& shape = level->addShape();
    shape.blocks.push_back({0, 0, {3}});
    shape.blocks.push_back({1, 0, {3, 4}});
    // Added to every block on writing: (0, 0) becomes 4,5 and (1, 0) becomes 5,5, each followed by
    // the numbers of its own list. That gives [4,5,3] and [5,5,3,4].
    shape.offset = {4, 5};
    level->liked = true;
    // Comparing the text also proves that the id and the like stay out. The speed must be written
    // as 0.3: a float simply widened to double would print as 0.30000001192092896.
    EXPECT_EQ(level->toUploadJson().dump(),
              R"({"data":{"name":"Owl","shapes":[[[4,5,3],[5,5,3,4]]],"speed":0.3},"name":"Owl"})");

    json record = level->toJson(true);
    EXPECT_EQ(record["id"], 100200);
    EXPECT_EQ(record["liked"], true);
    eng::RefPtr<LevelData> back(LevelData::create());
    back->readJson(record);
    // Writing, reading and writing again must give the same record, which catches a member that
    // toJson() writes and readJson() does not take back.
    EXPECT_EQ(back->toJson(true), record);
    LevelDataCache::shared().clear(100200);
}

TEST_F(LevelDataTest, NamesAndCopies) {
    eng::RefPtr<LevelData> level(LevelData::create(5));
    // The fallback when neither the picture nor the record has a name.
    EXPECT_EQ(level->getDisplayName(), "New Stage");
    level->setName("Record");
    EXPECT_EQ(level->getDisplayName(), "Record");
    level->setSpeed(1.f); // attaches an empty picture
    // The new picture has no name yet, so the record's still shows. Once a picture is attached,
    // setName() writes to it and leaves the record's name alone.
    EXPECT_EQ(level->getName(), "Record");
    level->setName("Picture");
    EXPECT_EQ(level->getName(), "Picture");
    EXPECT_EQ(level->name, "Record");

    level->likes = 4;
    level->worldTime = 30.f;
    eng::RefPtr<LevelDataSource> mine(LevelDataSource::create(LevelDataSourceType::Mine));
    level->source = mine.get();
    // createCopy() makes another entry for the same level: id, likes, world time and list are
    // kept. copy(), further down, starts a new level with id 0, no likes and no list. Both share
    // the picture object instead of duplicating it.
    eng::RefPtr<LevelData> copied(LevelData::createCopy(*level));
    EXPECT_EQ(copied->id, 5);
    EXPECT_EQ(copied->likes, 4);
    EXPECT_EQ(copied->worldTime, 30.f);
    EXPECT_EQ(copied->source, mine.get());
    EXPECT_EQ(copied->data.get(), level->data.get());
    EXPECT_EQ(copied->bounds.w, 0);

    eng::RefPtr<LevelData> fresh(level->copy());
    EXPECT_EQ(fresh->id, 0);
    EXPECT_EQ(fresh->likes, 0);
    EXPECT_EQ(fresh->source, nullptr);
    EXPECT_EQ(fresh->data.get(), level->data.get());
    // The source was set by hand and the level never joined that list, so it is also reset by
    // hand. The list is destroyed before the level, which would otherwise keep pointing at it.
    level->source = nullptr;

    EXPECT_EQ(getDataSourceName(LevelDataSourceType::Legacy), "Legacy");
    // Numbers that stand for no list type, above or below the range, give an empty name.
    EXPECT_EQ(getDataSourceName(LevelDataSourceType(12)), "");
    EXPECT_EQ(getDataSourceName(LevelDataSourceType(-1)), "");
}

// A level created from an id alone has no picture until one is loaded or edited in, so each of
// these queries needs an answer without one: nothing contained, every place empty, zero for the
// numbers, and no call of the visitor.
TEST_F(LevelDataTest, NoPictureAnswersNothing) {
    eng::RefPtr<LevelData> level(LevelData::create(9));
    EXPECT_FALSE(level->contains({0, 0}));
    EXPECT_TRUE(level->isEmptyAt({0, 0}));
    EXPECT_EQ(level->getFrameCount(), 0);
    EXPECT_EQ(level->getSpeed(), 0.f);
    EXPECT_EQ(level->getBlockCount(), 0);
    int visited = 0;
    level->visit([&](IVec2) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST_F(LevelDataTest, LikesMoveTheAuthorsCountToo) {
    eng::RefPtr<LevelData> level(LevelData::create(100300));
    level->likes = 10;
    level->setLiked(false); // unchanged: nothing moves
    EXPECT_EQ(level->likes, 10);
    level->setLiked(true);
    EXPECT_EQ(level->likes, 11);
    // The author arrives after the first like, so that like never reached this count. The repeated
    // like changes nothing, and the unlike then takes the level from 11 to 10 and the author from
    // 3 to 2.
    level->user = User::create(4242);
    level->user->likeCount = 3;
    level->setLiked(true);
    EXPECT_EQ(level->likes, 11);
    level->setLiked(false);
    EXPECT_EQ(level->likes, 10);
    EXPECT_EQ(level->user->likeCount, 2);
    EXPECT_FALSE(level->isByKPQ());
    // The author's id alone decides the answer; nothing else on the level changes between the two
    // checks.
    level->user->id = LevelData::kOfficialUserId;
    EXPECT_TRUE(level->isByKPQ());
}

TEST_F(LevelDataTest, FinishedByListTypeOrByProgress) {
    const std::pair<LevelDataSourceType, bool> cases[] = {
        {LevelDataSourceType::Mine, true},    {LevelDataSourceType::Liked, true},
        {LevelDataSourceType::Spam, true},    {LevelDataSourceType::Admin, true},
        {LevelDataSourceType::Legacy, true},  {LevelDataSourceType::Trending, false},
        {LevelDataSourceType::Recent, false}, {LevelDataSourceType::User, false},
    };
    for (auto [type, finished] : cases) {
        eng::RefPtr<LevelDataSource> source(LevelDataSource::create(type));
        // The same id without a finish time in every round, so a difference in the answer can only
        // come from the type of the list.
        eng::RefPtr<LevelData> level(LevelData::create(100400));
        source->append(level.get());
        EXPECT_EQ(level->isFinished(), finished) << getDataSourceName(type);
        EXPECT_FALSE(level->isLocked());
    }
    eng::RefPtr<LevelData> played(LevelData::create(100401));
    EXPECT_FALSE(played->isFinished());
    // This level is in no list, so the stored time is what makes it finished.
    StateManager::getInstance().setFinishTime(100401, 42);
    EXPECT_TRUE(played->isFinished());
    EXPECT_EQ(played->getClearTime(), 42.f);
    played->worldTime = 41.f;
    EXPECT_FALSE(played->beatWorldAvg());
    // A tie counts as a win: a clear time of 42 against an average of 42 beats it, while against
    // 41 it does not.
    played->worldTime = 42.f;
    EXPECT_TRUE(played->beatWorldAvg());
}

TEST_F(LevelDataTest, BuiltinSectionsLockInOrder) {
    // 24 packaged levels, ids 1..24: sections 0 and 1 always open, section 2 opens when section 1 is
    // finished, whatever section 0 says.
    eng::RefPtr<BuiltinDataSource> builtin(BuiltinDataSource::create());
    json index = json::array();
    for (int id = 1; id <= 24; ++id)
        index.push_back({{"id", id + 1000}, {"name", "L" + std::to_string(id)}});
    ASSERT_TRUE(builtin->readIndex(index));
    ASSERT_EQ(builtin->getSectionCount(), 4);
    // Goes by position, six levels to a section: level(12) is the first of section 2 and level(18)
    // the first of section 3.
    auto level = [&](int i) { return builtin->getLevels()[size_t(i)].get(); };

    EXPECT_FALSE(level(0)->isLocked());
    EXPECT_FALSE(level(11)->isLocked());
    EXPECT_TRUE(level(12)->isLocked());
    StateManager::getInstance().unlock(level(13));
    EXPECT_TRUE(level(13)->isLocked()); // an early unlock does not open a locked section
    // Positions 6 to 11 are the whole of section 1. Section 2 opens although nothing in section 0
    // is finished, and section 3 stays closed because section 2 is not done.
    for (int i = 6; i < 12; ++i)
        StateManager::getInstance().setFinishTime(level(i)->id, 10);
    EXPECT_FALSE(level(12)->isLocked());
    EXPECT_TRUE(level(18)->isLocked());
    StateManager::getInstance().setFinishTime(level(19)->id, 10);
    EXPECT_FALSE(level(19)->isLocked()); // a finished level is never locked

    // Videos: positions 2 and 5 from the third section on, unless unlocked.
    EXPECT_FALSE(level(2)->requireAd());
    EXPECT_FALSE(level(11)->requireAd());
    // 14 is 2 * 6 + 2 and 17 is 2 * 6 + 5, the two places that ask for a video; 15 is place 3 and
    // does not. Levels 2 and 11 have such places too, but in the first two sections.
    EXPECT_TRUE(level(14)->requireAd());
    EXPECT_TRUE(level(17)->requireAd());
    EXPECT_FALSE(level(15)->requireAd());
    StateManager::getInstance().unlock(level(14));
    EXPECT_FALSE(level(14)->requireAd());
    EXPECT_TRUE(StateManager::getInstance().isUnlocked(level(14)));

    // Finishing the whole of section 2 unlocks section 3, the last one, which never counts as finished.
    for (int i = 12; i < 18; ++i) {
        // Two separate steps: StateManager stores the time, and the list is then told of the
        // finish, from which it answers which section is being unlocked.
        StateManager::getInstance().setFinishTime(level(i)->id, 10);
        builtin->setFinished(level(i), true);
    }
    EXPECT_EQ(builtin->getUnlockingSection(), 3);
    EXPECT_TRUE(level(20)->isUnlocking());
    // The latest finish counts: with false nothing is being unlocked any more, though section 2 is
    // still complete. Position 12 is reported as section 2, place 0.
    builtin->setFinished(level(12), false);
    EXPECT_EQ(builtin->getUnlockingSection(), -1);
    EXPECT_EQ(builtin->getLastFinishIndex(), std::make_pair(2, 0));
}

TEST_F(LevelDataTest, FinishedFifthLevelComesFirst) {
    // Stored before the list is loaded, because loading is what settles the order.
    StateManager::getInstance().setFinishTime(2005, 10);
    testsupport::RecordingHost host;
    json index = json::array();
    for (int id = 2001; id <= 2006; ++id)
        index.push_back({{"id", id}});
    host.setZipEntry("builtin.dat", "index", json::to_msgpack(index));
    eng::RefPtr<BuiltinDataSource> builtin(BuiltinDataSource::create());
    ASSERT_TRUE(builtin->loadCache());
    std::vector<int> ids;
    for (const auto& l : builtin->getLevels())
        ids.push_back(l->id);
    // The fifth and the first level trade places; those between them do not shift.
    EXPECT_EQ(ids, (std::vector<int>{2005, 2002, 2003, 2004, 2001, 2006}));

    host.setZipEntry("builtin.dat", "index", {0x92, 0x80}); // an array announced with two, holding one
    eng::RefPtr<BuiltinDataSource> broken(BuiltinDataSource::create());
    // A broken index fails as a whole, so the level that could be read is not kept either.
    EXPECT_FALSE(broken->loadCache());
    EXPECT_EQ(broken->getCount(), 0);
}

TEST_F(LevelDataTest, TwoLoadsBeforeTheReplyShareOneRead) {
    testsupport::RecordingHost host;
    host.setZipEntry("builtin.dat", "3001", pictureBytes(R"({"name": "Bee", "shapes": [[[0, 0, 14]]]})"));
    eng::RefPtr<BuiltinDataSource> builtin(BuiltinDataSource::create());
    ASSERT_TRUE(builtin->readIndex(json::array({{{"id", 3001}}, {{"id", 3002}}})));
    LevelData* level = builtin->getLevels()[0].get();

    std::vector<bool> results;
    // The first call starts the read and the second only joins it. Neither callback has run yet,
    // and a single outcome will answer both.
    level->loadData([&](bool ok) { results.push_back(ok); });
    level->loadData([&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(level->isLoading());
    settle();
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(host.callsNamed("readZipEntry").size(), 1u);
    EXPECT_EQ(level->getName(), "Bee");
    level->loadData([&](bool ok) { results.push_back(ok); }); // attached: at once
    EXPECT_EQ(results.size(), 3u);

    // A picture that is nowhere: both callers hear false, and a later call tries again.
    LevelData* missing = builtin->getLevels()[1].get();
    results.clear();
    missing->loadData([&](bool ok) { results.push_back(ok); });
    // A caller may pass no callback. It has to be skipped when the waiting callers are answered,
    // so three calls give only two results.
    missing->loadData({});
    missing->loadData([&](bool ok) { results.push_back(ok); });
    settle();
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_FALSE(missing->isLoading());
    // The failure is not remembered: once the entry exists, the next call reads it.
    host.setZipEntry("builtin.dat", "3002", pictureBytes(R"({"shapes": [[[1, 1, 2]]]})"));
    missing->loadData([&](bool ok) { results.push_back(ok); });
    settle();
    EXPECT_EQ(results.back(), true);
    LevelDataCache::shared().clear(3001);
    LevelDataCache::shared().clear(3002);
}

TEST_F(LevelDataTest, ServerLevelsLoadFromTheLevelFileCache) {
    // The file is named after the level id and holds JSON text, unlike the MessagePack of the
    // packaged entries.
    ASSERT_TRUE(FileCache::getLevels()->write("100500", R"({"name": "Cached", "shapes": [[[2, 2, 5]]]})"));
    eng::RefPtr<LevelData> level(LevelData::create(100500));
    bool loaded = false;
    level->loadData([&](bool ok) { loaded = ok; });
    settle();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(level->contains({2, 2}));
    LevelDataCache::shared().clear(100500);
}

TEST_F(LevelDataTest, ListsInsertCopiesOfLevelsThatBelongElsewhere) {
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(LevelDataSourceType::Trending));
    eng::RefPtr<LevelDataSource> liked(LevelDataSource::create(LevelDataSourceType::Liked));
    eng::RefPtr<LevelData> level(LevelData::create(100600));
    hot->append(level.get());
    // A level has room for one source only. As this one already belongs to the Trending list, the
    // Liked list gets a copy with a source of its own, and the original stays where it was.
    liked->insert(level.get());
    EXPECT_EQ(level->source, hot.get());
    ASSERT_EQ(liked->getCount(), 1);
    EXPECT_NE(liked->getLevels()[0].get(), level.get());
    EXPECT_EQ(liked->getLevels()[0]->source, liked.get());
    EXPECT_EQ(level->getIndex(), 0);
    // A level in no list also answers 0, so an index of 0 does not prove that it is first in a
    // list, or in one at all.
    EXPECT_EQ(LevelData::create(1)->getIndex(), 0);
    hot->removeById(100600);
    // Removal has to reset the source, since the level can outlive its place in the list, as it
    // does here through the RefPtr.
    EXPECT_EQ(level->source, nullptr);
}
