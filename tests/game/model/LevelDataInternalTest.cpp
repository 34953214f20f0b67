/*
 * Pins down how a picture made of pieces is read from JSON, held in memory and written back as
 * JSON or MessagePack. In the text every cell is an array of absolute x, y and then one colour per
 * frame; in memory a piece keeps an offset and blocks relative to it, and writing adds the two
 * together again. JSON reading forgives bad members and keeps what came before a broken piece,
 * whereas MessagePack decoding accepts a complete document or nothing. The frame tests then read
 * the colour lists through the visiting methods.
 */
#include "game/model/LevelDataInternal.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace game;
using nlohmann::json;

namespace {

// Gives an empty pointer when the text is not a JSON object, so callers assert on the result
// before they use it.
eng::RefPtr<LevelDataInternal> parse(const std::string& text) {
    return eng::RefPtr<LevelDataInternal>(LevelDataInternal::fromJsonText(text));
}

// Keeps the visiting order, so a comparison with the result also fixes the order of pieces and
// blocks. The second value is the colour index, not the colour itself.
std::vector<std::pair<IVec2, int>> cellsInFrame(const PixelContainer& picture, int frame) {
    std::vector<std::pair<IVec2, int>> cells;
    picture.visit(frame, [&](IVec2 p, int c) { cells.emplace_back(p, c); });
    return cells;
}

} // namespace

// The pool is a member of the fixture, so it exists before a test body starts and goes only after
// the body's local pointers have been released.
class LevelDataInternalTest : public testing::Test {
    eng::AutoreleasePool pool_;
};

TEST_F(LevelDataInternalTest, PieceIsStoredRelativeToItsCornerAndWrittenBackAbsolute) {
    auto picture = parse(R"({"shapes": [[[3, 4, 5], [2, 6, 7], [3, 5, 5]], [[0, 0, 1, 2]]]})");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->shapes.size(), 2u);
    const ShapeData& piece = picture->shapes[0];
    // The corner takes the smallest x and the smallest y separately: x from (2, 6) and y from (3,
    // 4). It need not be a cell of the piece, which is why (2, 4) is not contained below.
    EXPECT_EQ(piece.offset, IVec2(2, 4));
    std::vector<IVec2> relative;
    for (const BlockData& b : piece.blocks)
        relative.push_back(b.position());
    EXPECT_EQ(relative, (std::vector<IVec2>{{1, 0}, {0, 2}, {1, 1}}));
    EXPECT_EQ(piece.getBounds(), IRect(0, 0, 2, 3));
    EXPECT_TRUE(picture->contains({2, 6}));
    EXPECT_FALSE(picture->contains({2, 4}));

    // A piece at the grid's corner keeps offset (0, 0), and normalising again changes nothing.
    ShapeData corner = picture->shapes[1];
    EXPECT_EQ(corner.offset, IVec2(0, 0));
    corner.normalize();
    EXPECT_EQ(corner.blocks[0].position(), IVec2(0, 0));

    EXPECT_EQ(picture->shapesToJson(), json::parse("[[[3, 4, 5], [2, 6, 7], [3, 5, 5]], [[0, 0, 1, 2]]]"));
}

TEST_F(LevelDataInternalTest, WritesExactKeysOrderAndShortestFloat) {
    auto picture = eng::RefPtr<LevelDataInternal>(LevelDataInternal::create());
    picture->name = "Cat";
    picture->speed = 0.1f;
    ShapeData& shape = picture->addShape();
    shape.offset = {-2, 3};
    // Written as offset plus position: -2 + 0 and 3 + 0 give the -2, 3 at the start of the first
    // cell.
    shape.blocks.push_back({0, 0, {4, 200}});
    shape.blocks.push_back({1, 0, {4}});
    EXPECT_EQ(picture->toJson().dump(), R"({"name":"Cat","shapes":[[[-2,3,4,200],[-1,3,4]]],"speed":0.1})");

    // Integer types: coordinates signed, colours unsigned.
    json cell = picture->toJson()["shapes"][0][0];
    EXPECT_TRUE(cell[0].is_number_integer() && !cell[0].is_number_unsigned());
    EXPECT_TRUE(cell[2].is_number_unsigned());

    // 1/3 and 1e-7 have no short exact decimal form, so they show that the written digits still
    // lead back to the same float.
    for (float speed : {0.1f, 0.3f, 0.5f, 1.f / 3, 0.15f, 2.f, 1e-7f}) {
        picture->speed = speed;
        json written = picture->toJson();
        auto back = parse(written.dump());
        EXPECT_EQ(back->speed, speed) << written.dump();
        // The shortest decimal form: no more digits than the float needs.
        std::string text = written["speed"].dump();
        EXPECT_EQ(float(std::stod(text)), speed);
        EXPECT_LE(text.size(), 12u) << text;
    }
    picture->speed = 0.15f;
    EXPECT_EQ(picture->toJson()["speed"].dump(), "0.15");
}

TEST_F(LevelDataInternalTest, ReadsLenientlyKeepingDefaultsAndPiecesBeforeAnError) {
    // The speed and name that must result, and the number of pieces that survive. Reading stops at
    // the first broken piece, so a good third piece is lost as well.
    struct Case {
        const char* text;
        float speed;
        const char* name;
        size_t pieces;
    };
    const Case cases[] = {
        {R"({})", 0.5f, "", 0},
        {R"({"speed": "fast", "name": 7, "shapes": {}})", 0.5f, "", 0},
        {R"({"speed": 2, "name": "  Dog \n", "shapes": []})", 2.f, "Dog", 0},
        {R"({"shapes": [[[0, 0, 1]], [[1, 1]], [[2, 2, 3]]]})", 0.5f, "", 1},      // cell without colour
        {R"({"shapes": [[[0, 0, 1]], [[1, "y", 1]], [[2, 2, 3]]]})", 0.5f, "", 1}, // ill-typed coordinate
        {R"({"shapes": [[[0, 0, 1]], 5, [[2, 2, 3]]]})", 0.5f, "", 1},             // piece not an array
        {R"({"shapes": [[[0, 0, 1]], [[300, 0, 1]]]})", 0.5f, "", 1},              // out of 8 bits
        {R"({"shapes": [[[0, 0, 1]], [[0, 1, 256]]]})", 0.5f, "", 1},              // colour beyond a byte
        {R"({"shapes": [[[0, 0, 1]], [[0, 1, -1]]]})", 0.5f, "", 1},
        {R"({"shapes": [[[0, 0, 1]], [[0, 1, 1.5]]]})", 0.5f, "", 1},
        {R"({"shapes": [[[0, 0, 1]], [[0, 1, 25, 4]]]})", 0.5f, "", 2}, // invalid colour is kept
    };
    for (const Case& c : cases) {
        auto picture = parse(c.text);
        ASSERT_TRUE(picture) << c.text;
        EXPECT_EQ(picture->speed, c.speed) << c.text;
        EXPECT_EQ(picture->name, c.name) << c.text;
        EXPECT_EQ(picture->shapes.size(), c.pieces) << c.text;
    }
    // Leniency ends at the top level: broken syntax, or a document that is not an object, gives no
    // picture at all.
    EXPECT_FALSE(parse("{broken"));
    EXPECT_FALSE(parse("[1, 2]"));
}

TEST_F(LevelDataInternalTest, FrameWalksHoldTheLastColourAndSkipInvalidOnes) {
    auto picture = parse(R"({"shapes": [[[4, 4, 4, 25, 4], [5, 4, 7]], [[1, 1, 2, 3, 200]]]})");
    ASSERT_TRUE(picture);
    using Cells = std::vector<std::pair<IVec2, int>>;
    EXPECT_EQ(cellsInFrame(*picture, 0), (Cells{{{4, 4}, 4}, {{5, 4}, 7}, {{1, 1}, 2}}));
    // Cell (4, 4) has colour 25 in this frame, which is invalid, so it is left out while its
    // neighbour stays.
    EXPECT_EQ(cellsInFrame(*picture, 1), (Cells{{{5, 4}, 7}, {{1, 1}, 3}}));
    EXPECT_EQ(cellsInFrame(*picture, 2), (Cells{{{4, 4}, 4}, {{5, 4}, 7}}));
    // Past the end of a list its last entry holds: (4, 4) keeps 4, but (1, 1) keeps the invalid
    // 200 and so stays hidden.
    EXPECT_EQ(cellsInFrame(*picture, 5), (Cells{{{4, 4}, 4}, {{5, 4}, 7}}));

    std::vector<IVec2> all;
    // Without a frame each cell is reported once, whatever its colours are.
    picture->visit([&](IVec2 p) { all.push_back(p); });
    EXPECT_EQ(all, (std::vector<IVec2>{{4, 4}, {5, 4}, {1, 1}}));
}

TEST_F(LevelDataInternalTest, FrameCountIsTheLongestColourList) {
    const std::pair<const char*, int> cases[] = {
        {R"({})", 0},
        {R"({"shapes": [[[0, 0, 1]]]})", 1},
        {R"({"shapes": [[[0, 0, 1], [1, 0, 2, 3, 4]], [[5, 5, 6, 7]]]})", 3},
    };
    // In the last case the lists hold 1, 3 and 2 colours, so the count is 3.
    for (auto [text, frames] : cases)
        EXPECT_EQ(parse(text)->getFrameCount(), frames) << text;
}

TEST_F(LevelDataInternalTest, MessagePackRoundTripAndStrictDecoding) {
    auto picture = parse(R"({"name": "Fish", "speed": 0.25, "shapes": [[[-1, 2, 3, 4]], [[7, 7, 20]]]})");
    std::vector<uint8_t> bytes = picture->toMsgPack();
    auto back = eng::RefPtr<LevelDataInternal>(LevelDataInternal::fromMsgPack(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), picture->toJson());
    // The negative coordinate must survive as a signed number in the packed form too.
    EXPECT_EQ(json::from_msgpack(bytes)["shapes"][0][0][0].get<int>(), -1);

    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 3);
    EXPECT_FALSE(LevelDataInternal::fromMsgPack(truncated));
    std::vector<uint8_t> trailing = bytes;
    // One more byte after a complete document is enough to have it refused.
    trailing.push_back(0xc0);
    EXPECT_FALSE(LevelDataInternal::fromMsgPack(trailing));
    EXPECT_FALSE(LevelDataInternal::fromMsgPack(json::to_msgpack(json::array({1, 2}))));
}

TEST_F(LevelDataInternalTest, EmptyPieceNormalisesToMinusOne) {
    ShapeData shape;
    // With no blocks there is no smallest corner, and the offset becomes (-1, -1) instead.
    shape.normalize();
    EXPECT_EQ(shape.offset, IVec2(-1, -1));
}
