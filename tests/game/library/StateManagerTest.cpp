/*
 * Runs the StateManager against real storage: finish rows go to the database, unlocked ids to a
 * binary file. A typical test changes state through the singleton, waits for the background
 * writes, and then checks the stored row or the raw bytes. To prove that something persisted, it
 * drops the singleton, closes the database and queries a newly loaded manager. Unlocks change
 * memory at once and the file later, so file checks have to follow a settle.
 */
#include "game/library/StateManager.h"

#include "game/library/LevelData.h"
#include "game/online/User.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameStorageFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game;

namespace {

class StateManagerTest : public testsupport::GameStorageFixture {
protected:
    // Lets the background writes finish and their completions run.
    static void settle() {
        // The pool goes first because finished background work may queue completions for the main
        // thread. Draining before the pool is idle could leave a late completion waiting.
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        eng::MainThreadQueue::shared().drain();
    }

    // A fresh process: the manager reads the database and `unlock.dat` again.
    static StateManager& restart() {
        // Pending writes must land before the reload, or the new manager would read old data.
        // Callers continue with the returned reference, since the earlier instance has been
        // unloaded.
        settle();
        StateManager::unload();
        DbHelper::close();
        return StateManager::getInstance();
    }

    void writeUnlockFile(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeBytes(pathOf(StateManager::kUnlockFile), bytes));
    }

    // A file that cannot be read comes back as an empty vector, so a comparison fails on content
    // instead of on a missing value.
    std::vector<uint8_t> unlockFile() const {
        return eng::FileUtils::getInstance()
            .readBytes(pathOf(StateManager::kUnlockFile))
            .value_or(std::vector<uint8_t>{});
    }

    // The `finished` row of a level as "userId finishAt bestTime worldTime likes liked" (NULL as "-").
    static std::string finishedRow(int levelId) {
        // Only userId goes through ifnull. A NULL in likes or liked is read as an empty string, so
        // a row lacking both ends in two spaces, as in "- 1600000001 25 31  ".
        auto cursor = DbHelper::open().query("SELECT ifnull(userId, '-'), finishAt, bestTime, worldTime, "
                                             "likes, liked FROM finished WHERE levelId = " +
                                             std::to_string(levelId));
        if (!cursor->next())
            return "none";
        std::string row = cursor->getString(0);
        for (int column = 1; column < cursor->getCount(); ++column)
            row += " " + cursor->getString(column);
        return row;
    }

    eng::AutoreleasePool pool_;
};

TEST_F(StateManagerTest, RowsOfAuthoredAndAnonymousLevelsAndTheirReload) {
    eng::RefPtr<LevelData> authored(LevelData::create(100200));
    // The id is above the signed 32-bit maximum, and the column holds its wrapped value:
    // 3000000000 - 4294967296 = -1294967296.
    authored->user = User::create(3000000000u);
    authored->user->name = "Ann";
    authored->user->avatar = "a7";
    authored->user->country = "NZ";
    authored->user->createdCount = 4;
    authored->user->likeCount = 90;
    // World time is stored in whole seconds with the fraction dropped, so 37.9 becomes 37. An
    // unknown time is stored as -1.
    authored->worldTime = 37.9f;
    authored->likes = 12;
    authored->liked = true;
    eng::RefPtr<LevelData> packaged(LevelData::create(5)); // no author, world time unknown

    auto& state = StateManager::getInstance();
    int64_t now = eng::Clock::nowSeconds();
    state.saveFinished(authored.get(), 42);
    state.saveFinished(packaged.get(), 30);

    EXPECT_EQ(finishedRow(100200), "-1294967296 " + std::to_string(now) + " 42 37 12 1");
    EXPECT_EQ(finishedRow(5), "- " + std::to_string(now) + " 30 -1 0 0");
    // The query needs no filter, because the packaged level has no author and adds no user.
    auto author =
        DbHelper::open().query("SELECT name, avatar, country, created_count, liked_count FROM users");
    ASSERT_TRUE(author->next());
    EXPECT_EQ(author->getString(0) + author->getString(1) + author->getString(2), "Anna7NZ");
    EXPECT_EQ(author->getInt(3), 4);
    EXPECT_EQ(author->getInt(4), 90);

    auto& again = restart();
    EXPECT_EQ(again.getFinishCount(), 2);
    EXPECT_EQ(again.getFinishTime(100200), 42.f);
    EXPECT_TRUE(again.isFinished(5));
    EXPECT_FALSE(again.isFinished(6));
    EXPECT_EQ(again.getFinishTime(6), 0.f);
}

TEST_F(StateManagerTest, ServerRowsNeverOverwriteTheDevicesAndClearingEmptiesBoth) {
    auto& state = StateManager::getInstance();
    eng::RefPtr<LevelData> level(LevelData::create(100300));
    state.saveFinished(level.get(), 50);
    // The arguments are level id, finish time, best time and world time. Level 100300 already has
    // a row from the device, so its 50 stays although 20 is faster; 100301 has none and is
    // inserted.
    state.saveFinished(100300, 1600000000, 20, 33);
    state.saveFinished(100301, 1600000001, 25, 31);
    EXPECT_EQ(finishedRow(100300), "- " + std::to_string(eng::Clock::nowSeconds()) + " 50 -1 0 0");
    EXPECT_EQ(finishedRow(100301), "- 1600000001 25 31  "); // likes and liked never written

    // The first restart makes the clear work on reloaded data. The second shows that the table was
    // emptied too, not just the times in memory.
    restart().clearFinishTimes();
    EXPECT_EQ(StateManager::getInstance().getFinishCount(), 0);
    EXPECT_EQ(restart().getFinishCount(), 0);
}

TEST_F(StateManagerTest, UnlockFileVersionsAndDamage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int32_t> ids;
    };
    // Each file is a four-byte header, a four-byte count and four-byte ids, low byte first. Whole
    // ids ahead of a cut are kept: with a count of 3 and two complete ids, 7 and 8 load and the
    // partial third is dropped.
    const Case cases[] = {
        {"current", {0x02, 0x00, 0xFE, 0xCA, 2, 0, 0, 0, 7, 0, 0, 0, 0xA0, 0x86, 0x01, 0}, {7, 100000}},
        {"earlier version", {0x01, 0x00, 0xFE, 0xCA, 1, 0, 0, 0, 9, 0, 0, 0}, {9}},
        {"foreign magic", {0x03, 0x00, 0xFE, 0xCA, 1, 0, 0, 0, 9, 0, 0, 0}, {}},
        {"truncated in an id", {0x02, 0x00, 0xFE, 0xCA, 3, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 9, 0}, {7, 8}},
        {"truncated in the count", {0x02, 0x00, 0xFE, 0xCA, 3, 0}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        writeUnlockFile(c.bytes);
        auto& state = restart();
        // Together with the id checks below, the count proves that no extra ids were loaded.
        EXPECT_EQ(state.getUnlockedCount(), int(c.ids.size())) << c.what;
        for (int32_t id : c.ids)
            EXPECT_TRUE(state.isUnlocked(LevelData::create(id))) << c.what << " " << id;
    }
    eng::FileUtils::getInstance().remove(pathOf(StateManager::kUnlockFile));
    EXPECT_EQ(restart().getUnlockedCount(), 0) << "missing file";
}

TEST_F(StateManagerTest, UnlockRewritesTheFileAsTheCurrentVersion) {
    writeUnlockFile({0x01, 0x00, 0xFE, 0xCA, 1, 0, 0, 0, 9, 0, 0, 0});
    auto& state = restart();
    eng::RefPtr<LevelData> level(LevelData::create(9));
    state.unlock(level.get()); // already unlocked: written all the same
    settle();
    EXPECT_EQ(unlockFile(), (std::vector<uint8_t>{0x02, 0x00, 0xFE, 0xCA, 1, 0, 0, 0, 9, 0, 0, 0}));

    state.unlock(LevelData::create(-2));
    EXPECT_TRUE(state.isUnlocked(LevelData::create(-2))) << "in memory at once";
    settle();
    auto& again = restart();
    EXPECT_EQ(again.getUnlockedCount(), 2);
    EXPECT_TRUE(again.isUnlocked(LevelData::create(-2)));
    // Four header bytes, four count bytes and two ids of four bytes make 16.
    EXPECT_EQ(unlockFile().size(), 16u);
}

TEST_F(StateManagerTest, AnUnlockWhoseWriteFailsLeavesTheOldFileWhole) {
    auto& state = StateManager::getInstance();
    state.unlock(LevelData::create(9));
    settle();
    auto& files = eng::FileUtils::getInstance();
    files.setWriteInterruptForTesting([](size_t) { return false; }); // the disk fills
    state.unlock(LevelData::create(10));
    // The failing write must finish while the interrupt is installed. If the hook were removed
    // first, the write could succeed.
    settle();
    files.setWriteInterruptForTesting({});

    EXPECT_TRUE(state.isUnlocked(LevelData::create(10))) << "kept in memory";
    EXPECT_EQ(unlockFile(), (std::vector<uint8_t>{0x02, 0x00, 0xFE, 0xCA, 1, 0, 0, 0, 9, 0, 0, 0}));
    // Level 10 existed only in memory, so the restart brings back level 9 alone.
    EXPECT_EQ(restart().getUnlockedCount(), 1);
}

} // namespace
