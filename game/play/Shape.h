#pragma once

#include "game/model/ShapeData.h"
#include "game/play/BasicShape.h"

#include <vector>

namespace game {

class GameScene;
class LevelData;

// One piece of a level, in the tray or on the board (see BasicShape): its cells are the blocks of its
// `ShapeData`, its own place the data's offset.
//
// The tag is the piece's index in the level's piece list.
class Shape : public BasicShape {
public:
    // `data` is not owned: it belongs to the level's picture, which outlives the scene's pieces.
    static Shape* create(ShapeData* data);

    ShapeData* getData() const { return data_; }

    // Whether every cell of the piece, at its location, is a cell of the picture.
    bool isInContainer(const LevelData* level) const;

    // The puzzle scene the piece is in, or null.
    GameScene* getGame() const;

    bool isCellAlwaysOpaque(size_t index) const override;

protected:
    Shape() = default;
    bool init(ShapeData* data);

    eng::Sprite* createCellSprite(size_t index) const override;
    // Only animated cells change.
    void showFrame(int frame) override;
    // Held or in the tray, the piece shows the first frame.
    void onSelectionChanged() override;

private:
    ShapeData* data_ = nullptr;
    // Per cell: every frame it shows is an opaque frame of the sheet.
    std::vector<bool> alwaysOpaque_;
};

} // namespace game
