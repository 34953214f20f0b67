/*
 * A typed front for the tray: pieces, dragged piece and puzzle scene live in the base drawer and
 * are only cast here, so the tray must hold nothing but Shapes.
 */
#include "game/play/ShapeDrawer.h"

#include "game/play/GameScene.h"
#include "game/play/Shape.h"

namespace game {

ShapeDrawer* ShapeDrawer::create() {
    auto* drawer = new ShapeDrawer();
    if (!drawer->init()) {
        drawer->release();
        return nullptr;
    }
    drawer->autorelease();
    return drawer;
}

std::vector<Shape*> ShapeDrawer::getShapes() const {
    return shapesAs<Shape>();
}

Shape* ShapeDrawer::getDraggedShape() const {
    return static_cast<Shape*>(getDraggedPiece());
}

GameScene* ShapeDrawer::getGame() const {
    // Null when the puzzle is not a GameScene.
    return dynamic_cast<GameScene*>(getPuzzle());
}

} // namespace game
