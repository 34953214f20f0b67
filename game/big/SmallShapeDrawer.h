#pragma once

#include "game/play/BasicShapeDrawer.h"

#include <vector>

namespace game {

class BigGameScene;
class SmallShape;

// The piece tray of a big-puzzle slice: BasicShapeDrawer holding the slice's pieces.
class SmallShapeDrawer : public BasicShapeDrawer {
public:
    static SmallShapeDrawer* create();

    std::vector<SmallShape*> getShapes() const;
    SmallShape* getDraggedShape() const;
    BigGameScene* getGame() const;

protected:
    SmallShapeDrawer() = default;
};

} // namespace game
