/*
 * Feeds level JSON to LevelValidator::validate and checks both sides of its result: the error code
 * for input it refuses, and the cleaned name, picture and cell count for input it accepts. The two
 * helpers build a level that is valid by default, so a case can break one rule at a time. The
 * limits are approached from both sides, for example nine rows against eight, and a grid filled to
 * its last cell.
 */
#include "server/LevelValidator.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using json = nlohmann::json;
using server::LevelValidator;

// Wraps shapes in an otherwise valid level. A shape is a list of cells, and a cell starts with
// column, row and colour; the name is json so that a case can pass a value that is not a string.
json level(json shapes, json name = "Cat") {
    return {{"name", name}, {"data", {{"speed", 0.5}, {"shapes", shapes}}}};
}

// Three single-cell pieces in a row, then whatever a case adds.
json threeCells() {
    return json::parse("[[[0,0,1]],[[1,0,2]],[[2,0,3]]]");
}

TEST(LevelValidator, RefusesWhatTheEditorCannotMake) {
    json tall = json::array();
    for (int y = 0; y < 9; ++y)
        tall.push_back(json::array({0, y, 1}));
    // The same column with its last cell removed: rows 0 to 7, the tallest piece allowed.
    json eightHigh = tall;
    eightHigh.erase(eightHigh.end() - 1);

    // The grid has columns 0 to 15 and rows 0 to 17, so 16 and 18 are the first values outside.
    // Colours 0 and 21 are refused, and so is 25 in the fifth place of a cell. The other pieces in
    // each case stay valid and apart, so the expected code has one cause.
    const std::pair<json, const char*> cases[] = {
        {level(json::parse("[[[0,0,1]],[[1,0,2]]]")), "too_few_pieces"},
        {level(json::parse("[[[16,0,1]],[[1,0,2]],[[2,0,3]]]")), "cell_outside_grid"},
        {level(json::parse("[[[0,18,1]],[[1,0,2]],[[2,0,3]]]")), "cell_outside_grid"},
        {level(json::parse("[[[-1,0,1]],[[1,0,2]],[[2,0,3]]]")), "cell_outside_grid"},
        {level(json::parse("[[[0,0,21]],[[1,0,2]],[[2,0,3]]]")), "bad_color"},
        {level(json::parse("[[[0,0,0]],[[1,0,2]],[[2,0,3]]]")), "bad_color"},
        {level(json::parse("[[[0,0,1,4,25]],[[1,0,2]],[[2,0,3]]]")), "bad_color"},
        {level(json::parse("[[[0,0]],[[1,0,2]],[[2,0,3]]]")), "bad_cell"},
        {level(json::parse("[[[0,0,1.5]],[[1,0,2]],[[2,0,3]]]")), "bad_cell"},
        {level(json::parse("[[[0,0,1]],[[0,0,2]],[[2,0,3]]]")), "pieces_overlap"},
        {level(json::parse("[[[0,0,1],[2,0,1]],[[4,0,2]],[[6,0,3]]]")), "piece_not_connected"},
        {level(json::array({tall, json::parse("[[1,0,2]]"), json::parse("[[2,0,3]]")})), "piece_too_tall"},
        {level(threeCells(), std::string(31, 'n')), "name_too_long"},
        {level(threeCells(), 7), "bad_name"},
        {level(json::parse("[[[0,0,1]],[],[[2,0,3]]]")), "bad_piece"},
        {json{{"name", "x"}}, "bad_level"},
        {json{{"data", {{"shapes", threeCells()}, {"speed", 0}}}}, "bad_speed"},
        {json::array(), "bad_level"},
    };
    for (const auto& [input, expected] : cases) {
        auto result = LevelValidator::validate(input);
        EXPECT_FALSE(result.ok) << input;
        EXPECT_EQ(result.error, expected) << input;
    }

    json ok = level(json::array({eightHigh, json::parse("[[1,0,2]]"), json::parse("[[2,0,3]]")}));
    EXPECT_TRUE(LevelValidator::validate(ok).ok) << "eight rows are allowed";
}

TEST(LevelValidator, AcceptsCornerContactAndCanonicalisesThePicture) {
    // A diagonal run is one piece, as the editor groups cells that touch at a corner.
    json input = level(json::parse("[[[0,0,1,2],[1,1,1,2],[2,2,1,2]],[[1,0,4]],[[0,1,5]]]"), "  Stairs ");
    // An unknown key is not an error; the comparison with the whole picture below shows that it is
    // left out.
    input["data"]["extra"] = "dropped";
    auto result = LevelValidator::validate(input);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.name, "Stairs");
    // Three cells in the diagonal piece and one in each of the other two. Those two sit beside the
    // diagonal without sharing a cell with it.
    EXPECT_EQ(result.cellCount, 5);
    EXPECT_EQ(result.picture, json::parse(R"({"name": "Stairs", "speed": 0.5,
        "shapes": [[[0,0,1,2],[1,1,1,2],[2,2,1,2]],[[1,0,4]],[[0,1,5]]]})"));

    // The whole grid: 32 columns of eight rows, then two full-width rows.
    json full = json::array();
    for (int piece = 0; piece < 32; ++piece) {
        // Piece 17, for example, stands in column 1 and covers rows 8 to 15.
        json cells = json::array();
        for (int i = 0; i < 8; ++i)
            cells.push_back(json::array({piece % 16, (piece / 16) * 8 + i, 1}));
        full.push_back(cells);
    }
    for (int row = 16; row < 18; ++row) {
        json cells = json::array();
        for (int x = 0; x < 16; ++x)
            cells.push_back(json::array({x, row, 2}));
        full.push_back(cells);
    }
    auto big = LevelValidator::validate(level(full));
    EXPECT_TRUE(big.ok) << big.message;
    // 32 columns of 8 cells make 256, and two rows of 16 add 32: every cell of the 16 by 18 grid.
    EXPECT_EQ(big.cellCount, 288);

    // A missing speed becomes 0.5, whereas the explicit 0 in the refused cases is an error.
    json noSpeed = {{"data", {{"shapes", threeCells()}}}};
    EXPECT_DOUBLE_EQ(LevelValidator::validate(noSpeed).picture["speed"].get<double>(), 0.5);
}

} // namespace
} // namespace servertest
