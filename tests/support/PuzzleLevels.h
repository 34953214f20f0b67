#pragma once

#include "game/library/LevelData.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace game {
class BuiltinDataSource;
}

namespace testsupport {

// One cell of a test picture: absolute position and one colour per frame.
struct TestCell {
    int x = 0;
    int y = 0;
    std::vector<uint8_t> colors;
};
using TestPiece = std::vector<TestCell>;

// A level (id 0, no source) whose picture holds these pieces, normalised as a loaded picture is.
game::LevelData* makeLevel(const std::vector<TestPiece>& pieces, float speed = 0.5f);

// A solid w x h rectangle with its lower-left cell at (x, y), all in one colour.
TestPiece rectPiece(int x, int y, int w, int h, uint8_t color);

// A packaged level list holding one level per id, each with a copy of `picture`'s pieces attached.
game::BuiltinDataSource* makeBuiltinSource(std::initializer_list<int32_t> ids,
                                           const game::LevelData& picture);

} // namespace testsupport
