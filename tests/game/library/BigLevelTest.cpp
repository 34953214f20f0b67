/*
 * Checks how a big picture is decoded from MessagePack and when decoding is refused. The tests
 * start from one valid sample object, change a field or cut the encoded bytes, and pass the result
 * to fromMsgPack, which returns either a complete picture or null. The accepted pictures are then
 * read back cell by cell and slice by slice, because a wrong size or bitmap order shows up as a
 * wrong colour.
 */
#include "game/library/BigLevel.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 3 x 2 picture over two frames: frame 0 has cells at (0,0) red and (2,1) green; frame 1 swaps their
// colours. Two slices: the left cell, and the right cell with an unpaired trailing value.
nlohmann::json sampleObject() {
    // The bitmap runs frame by frame and row by row, so a cell is at frame * w * h + y * w + x.
    // Cell (2,1) of frame 0 is entry 0 + 3 + 2 = 5, whose value 2 means the second palette colour,
    // green. In frame 1 it is entry 11, whose value 1 is red. A value of 0 is an empty cell.
    return {
        {"w", 3},
        {"h", 2},
        {"frames", 2},
        {"speed", 0.25},
        {"palette", {0xFFFF0000u, 0xFF00FF00u}},
        {"bitmap", {1, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1}},
        {"slices",
         {{{"color", 0xFFAAAAAAu}, {"slices", {{0, 0}}}}, {{"color", 0xFFBBBBBBu}, {"slices", {{2, 1, 7}}}}}},
        {"desc", {{"en", "Two cells"}, {"zh", "两个格子"}}}};
}

TEST(BigLevel, ReadsColoursCellsAndSlicesFromItsFile) {
    eng::AutoreleasePool pool;
    eng::RefPtr<game::BigLevel> big =
        game::BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(sampleObject()), false);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->getId(), 3);
    EXPECT_EQ(big->getDesc(), "Two cells");
    EXPECT_FLOAT_EQ(big->getSpeed(), 0.25f);
    // The last four cases give 0: one empty cell inside the picture, then x = 3, y = 2 and x = -1,
    // which lie outside its 3 x 2 cells.
    const struct {
        int x, y, frame;
        uint32_t color;
    } cases[] = {{0, 0, 0, 0xFFFF0000u}, {2, 1, 0, 0xFF00FF00u}, {0, 0, 1, 0xFF00FF00u}, {1, 0, 0, 0},
                 {3, 0, 0, 0},           {0, 2, 0, 0},           {-1, 0, 0, 0}};
    for (auto c : cases)
        EXPECT_EQ(big->getColor(c.x, c.y, c.frame), c.color) << c.x << "," << c.y << " frame " << c.frame;
    EXPECT_TRUE(big->contains({2, 1}));
    EXPECT_FALSE(big->contains({1, 1}));

    ASSERT_EQ(big->getSliceCount(), 2);
    const game::BigSlice& right = big->getSlice(1);
    EXPECT_EQ(right.color, 0xFFBBBBBBu);
    EXPECT_EQ(right.getPixelCount(), 1u); // the unpaired 7 is ignored
    EXPECT_EQ(right.slices[0].getOrigin(), game::IVec2(2, 1));
    EXPECT_EQ(right.getFrameCount(), 2);
    std::vector<int> colors;
    // Visiting frame 1 gives the picture's colour there, red, and not the slice's own colour
    // 0xFFBBBBBB. The callback receives a signed int, hence the cast in the expected value.
    right.visit(1, [&](game::IVec2, int color) { colors.push_back(color); });
    EXPECT_EQ(colors, std::vector<int>{int(0xFFFF0000u)});

    // The last argument selects the description: true takes "zh", false takes "en".
    eng::RefPtr<game::BigLevel> chinese =
        game::BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(sampleObject()), true);
    ASSERT_TRUE(chinese);
    EXPECT_EQ(chinese->getDesc(), "两个格子");
}

TEST(BigLevel, RefusesFilesThatDoNotHoldAWholePuzzle) {
    eng::AutoreleasePool pool;
    // Leaves 11 bitmap entries where 3 * 2 * 2 = 12 are needed.
    nlohmann::json shortBitmap = sampleObject();
    shortBitmap["bitmap"].erase(0);
    nlohmann::json unknownEntry = sampleObject();
    // With two palette colours the valid entries are 0, 1 and 2, so 3 refers to no colour.
    unknownEntry["bitmap"][0] = 3;
    nlohmann::json noDesc = sampleObject();
    noDesc.erase("desc");
    for (const nlohmann::json& object : {shortBitmap, unknownEntry, noDesc})
        EXPECT_FALSE(game::BigLevel::fromMsgPack(1, nlohmann::json::to_msgpack(object), false))
            << object.dump();
    std::vector<uint8_t> truncated = nlohmann::json::to_msgpack(sampleObject());
    // One missing byte leaves the last value incomplete, and no partly read picture is returned.
    truncated.pop_back();
    EXPECT_FALSE(game::BigLevel::fromMsgPack(1, truncated, false));
}

} // namespace

TEST(BigLevel, NumbersBeyondTheirFieldsAreClampedNotConverted) {
    eng::AutoreleasePool pool;
    nlohmann::json object = sampleObject();
    object["speed"] = 1e300;            // beyond a float
    // If 3.0 were not taken as 3, the twelve bitmap entries would not fit, and cell (2,1) below
    // would not be green.
    object["w"] = 3.0;                  // a whole number written as a real
    eng::RefPtr<game::BigLevel> big = game::BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(object), false);
    ASSERT_TRUE(big);
    EXPECT_TRUE(std::isfinite(big->getSpeed()));
    EXPECT_EQ(big->getColor(2, 1, 0), 0xFF00FF00u);

    object = sampleObject();
    object["w"] = 1e30; // clamped to the largest int, then refused as too wide
    EXPECT_FALSE(game::BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(object), false));
    // Starting from a new sample each time leaves the width as the only fault. Text is not turned
    // into a number, even when it spells one.
    object = sampleObject();
    object["w"] = "3";
    EXPECT_FALSE(game::BigLevel::fromMsgPack(3, nlohmann::json::to_msgpack(object), false));
}
