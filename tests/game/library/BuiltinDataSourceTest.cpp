/*
 * Checks the rules of the packaged level list: which sections are finished or locked, which levels
 * ask for a video, and which level follows another. Lists are built from a small JSON index with
 * new ids, and progress is mostly recorded in the shared StateManager under those ids, where the
 * list looks it up. Levels are grouped in sections of six, so index i is position i % 6 of section
 * i / 6, and the expected values follow from that. One test goes through loadCache instead,
 * because the order of the levels can change there.
 */
#include "game/library/BuiltinDataSource.h"

#include "game/library/LevelData.h"
#include "game/library/StateManager.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace game;
using nlohmann::json;

namespace {

// Each list of a test gets ids of its own, so that progress from one case does not reach the next.
int32_t nextIdBase() {
    // Steps of 100 keep the ids apart as long as a list has at most 100 levels; the longest here
    // has 50.
    static int32_t base = 0;
    base += 100;
    return base;
}

class BuiltinDataSourceTest : public testsupport::GameStorageFixture {
protected:
    // A packaged list of `count` levels with fresh ids.
    eng::RefPtr<BuiltinDataSource> makeList(int count) {
        // Level i of the list gets id base + i, so tests can go from an index to an id and back.
        const int32_t base = nextIdBase();
        json index = json::array();
        for (int i = 0; i < count; ++i)
            index.push_back({{"id", base + i}});
        eng::RefPtr<BuiltinDataSource> list(BuiltinDataSource::create());
        EXPECT_TRUE(list->readIndex(index));
        return list;
    }
    // Records the time directly in StateManager, so the list has to pick up progress made without
    // it.
    static void finish(BuiltinDataSource& list, std::initializer_list<int> indices) {
        for (int i : indices)
            StateManager::getInstance().setFinishTime(list.getLevels()[size_t(i)]->id, 30);
    }
    static void finishRange(BuiltinDataSource& list, int from, int to) {
        for (int i = from; i < to; ++i)
            finish(list, {i});
    }

    eng::AutoreleasePool pool_;
};

// Sections 0 and 1 are open in every row. A later one opens when the section before it is both
// open and finished. In the fifth row sections 0 and 2 are finished but section 1 is not, so
// section 2 is locked, and section 3 stays locked behind it.
TEST_F(BuiltinDataSourceTest, SectionsFinishAndLockWithTwentyFourLevels) {
    struct Case {
        const char* finished; // one mark per level: 'x' finished
        std::vector<bool> sectionFinished;
        std::vector<bool> sectionLocked;
    };
    const Case cases[] = {
        {"                        ", {false, false, false, false}, {false, false, true, true}},
        {"xxxxxx                  ", {true, false, false, false}, {false, false, true, true}},
        {"xxxxx                   ", {false, false, false, false}, {false, false, true, true}},
        {"      xxxxxx            ", {false, true, false, false}, {false, false, false, true}},
        {"xxxxxx      xxxxxx      ", {true, false, true, false}, {false, false, true, true}},
        {"      xxxxxxxxxxxx      ", {false, true, true, false}, {false, false, false, false}},
        // The last full section never counts as finished.
        {"xxxxxxxxxxxxxxxxxxxxxxxx", {true, true, true, false}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        auto list = makeList(24);
        for (int i = 0; i < 24; ++i)
            if (c.finished[i] == 'x')
                finish(*list, {i});
        ASSERT_EQ(list->getSectionCount(), 4);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(list->isSectionFinished(s), c.sectionFinished[size_t(s)])
                << c.finished << " section " << s;
            EXPECT_EQ(list->isSectionLocked(s), c.sectionLocked[size_t(s)]) << c.finished << " section " << s;
            // A level is locked along with its section; the fourth level stands for each section.
            EXPECT_EQ(list->isLocked(6 * s + 3), c.sectionLocked[size_t(s)])
                << c.finished << " section " << s;
        }
    }
}

TEST_F(BuiltinDataSourceTest, VideosGuardPositionsTwoAndFiveFromTheThirdSection) {
    auto list = makeList(24);
    for (int i = 0; i < 24; ++i) {
        // Sections 0 and 1, indices 0 to 11, never ask for a video. After them the guarded indices
        // are 14, 17, 20 and 23.
        const bool expected = i > 11 && (i % 6 == 2 || i % 6 == 5);
        EXPECT_EQ(list->requireAd(i), expected) << i;
    }
    EXPECT_FALSE(list->requireAd(26)); // past the end
    EXPECT_FALSE(list->requireAd(-1));
    // Unlocking applies to one level: 14 is free afterwards, while 17 in the same section still
    // needs its video.
    StateManager::getInstance().unlock(list->getLevels()[14].get());
    EXPECT_FALSE(list->requireAd(14));
    EXPECT_TRUE(list->requireAd(17));
}

TEST_F(BuiltinDataSourceTest, NextLevelStopsAtSectionEndsBigPuzzlesLocksVideosAndFinishedLevels) {
    // 50 levels: eight full sections and two levels of a ninth; big puzzles follow position 3 of the
    // sections 0 to 6 only.
    auto list = makeList(50);
    auto at = [&](int i) { return list->getLevels()[size_t(i)].get(); };
    auto next = [&](int i) { return list->getNext(at(i)); };

    EXPECT_EQ(next(0), at(1));
    EXPECT_EQ(next(3), nullptr);  // a big puzzle comes next
    EXPECT_EQ(next(5), nullptr);  // end of the section
    EXPECT_EQ(next(12), nullptr); // section 2 is locked
    EXPECT_EQ(next(49), nullptr); // the last level
    // A level that does not belong to the list has no next level.
    eng::RefPtr<LevelData> stranger(LevelData::create(1));
    EXPECT_EQ(list->getNext(stranger.get()), nullptr);

    // Finishing 0 to 41 opens section 7, which holds 42 to 47. Its position 2 is index 44, the one
    // guarded by a video. Level 45 is finished as well, so that 44 has a finished level after it.
    finishRange(*list, 0, 42); // sections 0 to 6
    finish(*list, {45});
    EXPECT_EQ(next(0), nullptr);  // level 1 is finished already
    EXPECT_EQ(next(43), nullptr); // 44 needs a video
    EXPECT_EQ(next(44), nullptr); // 45 is finished
    EXPECT_EQ(next(45), at(46));  // section 7 has no big puzzle
    EXPECT_EQ(next(48), nullptr); // section 8 is locked until section 7 is finished
    // With the video requirement gone nothing stops the step from 43 to 44.
    StateManager::getInstance().unlock(at(44));
    EXPECT_EQ(next(43), at(44));
}

TEST_F(BuiltinDataSourceTest, LevelsLeftBeforeASectionOpens) {
    auto list = makeList(24);
    finish(*list, {0, 1, 6, 7});
    // Only finished levels in front of the section count. Section 1 needs 6 and has levels 0 and
    // 1, leaving 4; section 2 needs 12 and has all four, leaving 8; section 3 needs 18, leaving
    // 14. Sections 4 and 9 do not exist in a list of 24 and leave 0, although getRequireCount
    // still multiplies by six for them.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 14}, {4, 0}, {9, 0}};
    for (auto [section, left] : cases) {
        EXPECT_EQ(list->getLeftRequired(section), left) << section;
        EXPECT_EQ(list->getRequireCount(section), 6 * section);
    }
}

TEST_F(BuiltinDataSourceTest, FinishedFifthLevelMovesToTheFrontOnlyWhenTheFirstIsOpen) {
    struct Case {
        int count;
        std::vector<int> finished;
        bool swapped;
    };
    // The swap needs a finished level at index 4 and an unfinished one at index 0. Five levels are
    // enough for it; with four there is no fifth level to move.
    const Case cases[] = {
        {6, {4}, true}, {6, {}, false}, {6, {0, 4}, false}, {6, {0}, false}, {5, {4}, true}, {4, {3}, false},
    };
    testsupport::RecordingHost host;
    for (const Case& c : cases) {
        const int32_t base = nextIdBase();
        json index = json::array();
        for (int i = 0; i < c.count; ++i)
            index.push_back({{"id", base + i}});
        // Progress has to be recorded before loadCache, which decides on the swap while loading.
        for (int i : c.finished)
            StateManager::getInstance().setFinishTime(base + i, 20);
        host.setZipEntry("builtin.dat", "index", json::to_msgpack(index));
        eng::RefPtr<BuiltinDataSource> list(BuiltinDataSource::create());
        ASSERT_TRUE(list->loadCache());
        ASSERT_EQ(list->getCount(), c.count);
        EXPECT_EQ(list->getLevels()[0]->id, c.swapped ? base + 4 : base) << c.count;
        if (c.swapped) {
            // The two levels trade places; the ones between them are not shifted.
            EXPECT_EQ(list->getLevels()[4]->id, base);
        }
        // The source pointer must be right for the moved levels too.
        for (const auto& level : list->getLevels())
            EXPECT_EQ(level->source, list.get());
    }
}

TEST_F(BuiltinDataSourceTest, DefaultAndLastFinishedPlaces) {
    auto list = makeList(12);
    EXPECT_EQ(list->getDefaultIndex(), std::make_pair(0, 0));
    EXPECT_EQ(list->getLastFinishIndex(), std::make_pair(0, 0));
    finishRange(*list, 0, 8);
    // Eight finished levels make index 8 the first unfinished one: section 1, position 2.
    EXPECT_EQ(list->getDefaultIndex(), std::make_pair(1, 2));
    list->setFinished(list->getLevels()[7].get(), true);
    list->setFinished(list->getLevels()[3].get(), false);
    // The level finished most recently counts, not the furthest one: index 7 came first, then
    // index 3, which is section 0, position 3.
    EXPECT_EQ(list->getLastFinishIndex(), std::make_pair(0, 3));
    finishRange(*list, 8, 12);
    // With all twelve finished the place is one past the end, so getLevel(2, 0) below gives null.
    // Callers have to expect that.
    EXPECT_EQ(list->getDefaultIndex(), std::make_pair(2, 0));
    EXPECT_EQ(list->getLevel(1, 6), nullptr);
    EXPECT_EQ(list->getLevel(2, 0), nullptr);
    EXPECT_EQ(list->getLevel(1, 5), list->getLevels()[11].get());
}

} // namespace
