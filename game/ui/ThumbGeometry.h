#pragma once

#include "game/model/IVec2.h"

#include "engine/base/Geometry.h"

namespace game {

// Where a picture goes when it is fitted into a box of its own: the scale that makes its bounds fit and
// the position of the centre of cell (0, 0) that centres it in the box. A cell (x, y) is drawn at
// origin + 42 x scale x (x, y) with that scale.
struct ThumbGeometry {
    float scale = 1.f;
    eng::Vec2 origin;

    static ThumbGeometry fit(eng::Size box, IRect bounds);

    eng::Vec2 cellPosition(IVec2 cell) const {
        return origin + eng::Vec2(float(cell.x), float(cell.y)) * (kGridWidth * scale);
    }
};

} // namespace game
