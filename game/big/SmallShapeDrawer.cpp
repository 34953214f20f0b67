/*
 * Narrows the general piece tray to big-puzzle pieces by casting what the base class hands out.
 */
#include "game/big/SmallShapeDrawer.h"

#include "game/big/BigGameScene.h"
#include "game/big/SmallShape.h"

namespace game {

SmallShapeDrawer* SmallShapeDrawer::create() {
    auto* drawer = new SmallShapeDrawer();
    if (!drawer->init()) {
        drawer->release();
        return nullptr;
    }
    drawer->autorelease();
    return drawer;
}

std::vector<SmallShape*> SmallShapeDrawer::getShapes() const {
    return shapesAs<SmallShape>();
}

SmallShape* SmallShapeDrawer::getDraggedShape() const {
    // The cast is not checked at run time, so only SmallShape pieces may go into this tray.
    return static_cast<SmallShape*>(getDraggedPiece());
}

BigGameScene* SmallShapeDrawer::getGame() const {
    return dynamic_cast<BigGameScene*>(getPuzzle());
}

} // namespace game
