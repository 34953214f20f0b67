/*
 * Builds small puzzle levels in memory, so that a test needs no level files. Lists of cells become
 * the shapes of one level, and the picture of such a level can then be attached to a built-in
 * source whose list of levels is read from an index made on the spot.
 */
#include "tests/support/PuzzleLevels.h"

#include "game/library/BuiltinDataSource.h"

#include <nlohmann/json.hpp>

namespace testsupport {

game::LevelData* makeLevel(const std::vector<TestPiece>& pieces, float speed) {
    game::LevelData* level = game::LevelData::create(0);
    level->setSpeed(speed);
    for (const TestPiece& piece : pieces) {
        game::ShapeData& shape = level->addShape();
        // Coordinates are narrowed to int8_t, so they must lie within -128..127.
        for (const TestCell& cell : piece)
            shape.blocks.push_back({int8_t(cell.x), int8_t(cell.y), cell.colors});
        shape.normalize();
    }
    return level;
}

TestPiece rectPiece(int x, int y, int w, int h, uint8_t color) {
    TestPiece piece;
    // Goes row by row from y upwards: a 2 x 1 piece at (2, 3) gives the cells (2, 3) and (3, 3).
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            piece.push_back({x + i, y + j, {color}});
    return piece;
}

game::BuiltinDataSource* makeBuiltinSource(std::initializer_list<int32_t> ids,
                                           const game::LevelData& picture) {
    nlohmann::json index = nlohmann::json::array();
    for (int32_t id : ids)
        index.push_back({{"id", id}, {"name", "Level " + std::to_string(id)}});
    game::BuiltinDataSource* source = game::BuiltinDataSource::create();
    source->readIndex(index);
    // The index carried only ids and names, so the picture data is attached to each level here.
    for (const auto& level : source->getLevels()) {
        level->data = game::LevelDataInternal::create();
        level->data->shapes = picture.data->shapes;
        level->data->speed = picture.data->speed;
    }
    return source;
}

} // namespace testsupport
