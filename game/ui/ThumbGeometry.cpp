/*
 * Computes the scale and origin that centre a cell rectangle in a box; empty bounds keep the
 * defaults and avoid dividing by zero.
 */
#include "game/ui/ThumbGeometry.h"

#include <algorithm>

namespace game {

ThumbGeometry ThumbGeometry::fit(eng::Size box, IRect bounds) {
    ThumbGeometry g;
    if (bounds.w <= 0 || bounds.h <= 0)
        return g;
    g.scale = std::min(box.width / (kGridWidth * bounds.w), box.height / (kGridWidth * bounds.h));
    const float e = kGridWidth * g.scale;
    // Half a cell leads from the corner to the centre: with 42-point cells, 2 by 1 cells at (0, 0)
    // in an 84 by 84 box give scale 1 and origin (21, 42).
    g.origin = {(-bounds.x + 0.5f) * e + (box.width - e * bounds.w) / 2,
                (-bounds.y + 0.5f) * e + (box.height - e * bounds.h) / 2};
    return g;
}

} // namespace game
