/*
 * Checks how progress through the big pictures is counted, stored and applied. The rule tests call
 * static functions on plain numbers, while the fixture tests work on the shared store and its
 * state file in the fixture's storage. Progress set through the store reaches the file, and
 * unload() drops the copy in memory so that the next shared() has to read the file again. Tests
 * that prepare a state file therefore write it, unload, and only then ask for a count.
 */
#include "game/library/BigLevelStore.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using game::BigLevel;
using game::BigLevelStore;

namespace {

// A picture of `slices` one-cell slices in a row, each its own piece.
BigLevel* rowOfSlices(int id, int slices) {
    // Each bitmap entry is 1, the first palette colour, so every cell in the row is filled.
    nlohmann::json parts = nlohmann::json::array();
    std::vector<int> bitmap;
    for (int i = 0; i < slices; ++i) {
        parts.push_back({{"color", 0xFF808080u}, {"slices", {{i, 0}}}});
        bitmap.push_back(1);
    }
    // The bitmap must hold w * h * frames entries; here that is slices * 1 * 1, one for each pass
    // of the loop.
    nlohmann::json object = {{"w", slices},
                             {"h", 1},
                             {"frames", 1},
                             {"speed", 0.5},
                             {"palette", {0xFFFF0000u}},
                             {"bitmap", bitmap},
                             {"slices", parts},
                             {"desc", {{"en", "row"}, {"zh", "行"}}}};
    return BigLevel::fromMsgPack(id, nlohmann::json::to_msgpack(object), false);
}

class BigStore : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        searchPaths_.use();
    }
    void TearDown() override {
        GameStorageFixture::TearDown();
    }
    // Replaces the whole state file with the given bytes; binary mode keeps them unchanged. A
    // store already in memory may hold older counts, so callers unload it before reading.
    void writeStateFile(const std::vector<uint8_t>& bytes) {
        std::ofstream out(pathOf(BigLevelStore::kStateFile), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    eng::AutoreleasePool pool_;
    testsupport::SavedSearchPaths searchPaths_;
};

TEST(BigLevelRules, NextSliceAndVideo) {
    // The next index is the finished count until the picture is whole, then 0. The last slice is
    // locked for every id here: 5 of 6, 4 of 5, 3 of 4 and 0 of 1. Earlier locks depend on the id:
    // with two slices finished, ids 3 and 1 are locked but id 7 is open. A whole picture is open
    // again, as 6 of 6 gives index 0 and no lock.
    const struct {
        int id, finished, count;
        int next;
        bool locked;
    } cases[] = {
        {3, 0, 6, 0, false}, {3, 1, 6, 1, false}, {3, 2, 6, 2, true},  {3, 3, 6, 3, false},
        {3, 4, 6, 4, true},  {3, 5, 6, 5, true},  {3, 6, 6, 0, false}, // whole: again from slice 0
        {7, 2, 5, 2, false}, {7, 4, 5, 4, true},  {7, 5, 5, 0, false}, {7, 0, 5, 0, false},
        {1, 3, 4, 3, true},  {1, 2, 4, 2, true},  {2, 0, 1, 0, true}, // a single slice is the last
    };
    for (auto c : cases) {
        EXPECT_EQ(BigLevelStore::nextIndex(c.finished, c.count), c.next)
            << "id " << c.id << " " << c.finished << "/" << c.count;
        EXPECT_EQ(BigLevelStore::isNextLocked(c.id, c.finished, c.count), c.locked)
            << "id " << c.id << " " << c.finished << "/" << c.count;
    }
}

TEST_F(BigStore, PositionsHoldThePackagedFilesSevenFirst) {
    BigLevelStore& store = BigLevelStore::shared();
    // Position 0 holds id 7 and positions 1 to 6 hold the id of the same number. That is why at(7)
    // below is null although a picture with id 7 exists: the argument is a position, not an id.
    for (int position = 0; position < BigLevelStore::kCount; ++position) {
        BigLevel* level = store.at(position);
        ASSERT_TRUE(level) << position;
        EXPECT_EQ(level->getId(), position == 0 ? 7 : position);
        EXPECT_EQ(level->getStoreIndex(), position);
        EXPECT_EQ(store.at(position), level) << "decoded once";
    }
    EXPECT_FALSE(store.at(7));
    EXPECT_FALSE(store.at(-1));
}

TEST_F(BigStore, ProgressIsWrittenAndReadBack) {
    // Reading needs no file to exist, and none is there until the first count is set.
    EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist(pathOf(BigLevelStore::kStateFile)));
    BigLevelStore::shared().setFinishedCount(1, 2);
    // Without this the count could come from memory and the test would say nothing about the file.
    BigLevelStore::unload();
    EXPECT_EQ(BigLevelStore::shared().getFinishedCount(1), 2);
    for (int id : {2, 3, 4, 5, 6, 7})
        EXPECT_EQ(BigLevelStore::shared().getFinishedCount(id), 0) << id;
    // The file is one MessagePack object keyed by the id's text.
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf(BigLevelStore::kStateFile));
    ASSERT_TRUE(bytes);
    // Only the id that was set is stored. The six others read as 0 above because their keys are
    // absent, and asking for them adds nothing to the file.
    EXPECT_EQ(nlohmann::json::from_msgpack(*bytes), nlohmann::json({{"1", 2}}));
}

TEST_F(BigStore, DamagedProgressStartsOver) {
    const std::vector<std::vector<uint8_t>> damaged = {
        {},                                                        // empty
        {0xc1},                                                    // no MessagePack value
        nlohmann::json::to_msgpack(nlohmann::json::array({1, 2})), // not an object
        [] {
            auto b = nlohmann::json::to_msgpack(nlohmann::json({{"1", 3}, {"2", 4}}));
            // Removes the last byte, which is the value 4. The header still promises two pairs, so
            // decoding fails as a whole and id 1 also reads as 0, although its 3 is intact.
            b.pop_back();
            return b;
        }(), // cut short
    };
    for (const auto& bytes : damaged) {
        writeStateFile(bytes);
        // The store filled in the previous round is still in memory here; dropping it makes the
        // next call read the damaged bytes.
        BigLevelStore::unload();
        EXPECT_EQ(BigLevelStore::shared().getFinishedCount(1), 0);
        EXPECT_EQ(BigLevelStore::shared().getFinishedCount(2), 0);
        // The next completion writes a whole file again.
        BigLevelStore::shared().setFinishedCount(2, 1);
        BigLevelStore::unload();
        EXPECT_EQ(BigLevelStore::shared().getFinishedCount(2), 1);
    }
    // A value that is no count reads as none; the counts beside it stay.
    writeStateFile(nlohmann::json::to_msgpack(nlohmann::json({{"1", "three"}, {"2", 4}})));
    // Here the file decodes as an object, so only the entry "three" is dropped and the 4 for id 2
    // survives, unlike the damaged files above.
    BigLevelStore::unload();
    EXPECT_EQ(BigLevelStore::shared().getFinishedCount(1), 0);
    EXPECT_EQ(BigLevelStore::shared().getFinishedCount(2), 4);
}

TEST_F(BigStore, FinishingAndReplayingAPicture) {
    eng::RefPtr<BigLevel> level = rowOfSlices(3, 5);
    ASSERT_TRUE(level);
    // Puts the made-up picture in place of a packaged one. Id 3 belongs at position 3, which the
    // picture then reports as its store index.
    BigLevelStore::shared().put(3, level.get());
    EXPECT_EQ(level->getStoreIndex(), 3);
    EXPECT_FALSE(level->getLastSlice());
    // All five slices are done, so the last one finished is slice 4 while the next to play wraps
    // round to 0.
    level->setFinishCount(5);
    EXPECT_TRUE(level->isFinished());
    EXPECT_EQ(level->getNextIndex(), 0);
    EXPECT_EQ(level->getLastSlice(), &level->getSlice(4));
    level->setFinishCount(1); // slice 0 played again
    EXPECT_FALSE(level->isFinished());
    EXPECT_EQ(level->getNextIndex(), 1);
    // A count beyond the picture (a file from other content) counts as whole, not past it.
    BigLevelStore::shared().setFinishedCount(3, 9);
    EXPECT_EQ(level->getFinishCount(), 5);
    EXPECT_TRUE(level->isFinished());
}

TEST_F(BigStore, DamagedPackagedPuzzlesAreLeftOut) {
    // A second resource directory that holds only pictures 1 and 2, both unusable.
    const std::string dir = dir_.str() + "res/";
    std::filesystem::create_directories(dir + "big");
    auto put = [&](int number, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir + "big/" + std::to_string(number) + ".dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // 0x92 announces an array of two values, but only the first one, 1, follows.
    put(1, {0x92, 0x01}); // cut short
    // Every size agrees, with one bitmap entry for a 1 x 1 picture of one frame. What makes it
    // unusable is its single piece, which has no cells.
    nlohmann::json noPieces = {{"w", 1},
                               {"h", 1},
                               {"frames", 1},
                               {"speed", 0.5},
                               {"palette", {1u}},
                               {"bitmap", {1}},
                               {"slices", {{{"color", 1u}, {"slices", nlohmann::json::array()}}}},
                               {"desc", {{"en", ""}, {"zh", ""}}}};
    put(2, nlohmann::json::to_msgpack(noPieces));
    // The test directory comes first, so its 1.dat and 2.dat hide the packaged ones. Picture 3 is
    // not in it and is found in the second path. The paths are set before the store is asked for a
    // picture, since a picture once decoded is kept.
    eng::FileUtils::getInstance().setSearchPaths({dir, TESSALY_RES_DIR});
    BigLevelStore& store = BigLevelStore::shared();
    EXPECT_FALSE(store.at(1));
    EXPECT_FALSE(store.at(2));
    EXPECT_TRUE(store.at(3)) << "the others still load";
}

} // namespace
