#pragma once

#include "game/play/BasicShapeDrawer.h"

#include <vector>

namespace game {

class GameScene;
class Shape;

// The piece tray of a level's puzzle scene: BasicShapeDrawer holding the level's pieces.
class ShapeDrawer : public BasicShapeDrawer {
public:
    static ShapeDrawer* create();

    std::vector<Shape*> getShapes() const;
    Shape* getDraggedShape() const;
    GameScene* getGame() const;

protected:
    ShapeDrawer() = default;
};

} // namespace game
