/*
 * Converts between board cells and screen points, and steps cells and rectangles in a direction.
 * The origin is worked out anew on each conversion, so stored points go stale when the visible
 * size changes.
 */
#include "game/model/IVec2.h"

#include "engine/scene/Director.h"

#include <cstdlib>

namespace game {
namespace {

// Indexed by kDirection, so the order must follow that enum.
constexpr IVec2 kSteps[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};

} // namespace

IVec2 getMoveOffset(kDirection dir) {
    // The mask keeps the index within the table: 4 gives left again.
    return kSteps[int(dir) & 3];
}

IVec2 IVec2::move(kDirection dir) const {
    return *this + getMoveOffset(dir);
}

eng::Vec2 IVec2::toGL() const {
    return getOrigin() + eng::Vec2((x + 0.5f) * kGridWidth, (y + 0.5f) * kGridWidth);
}

IVec2 IVec2::fromGL(eng::Vec2 point) {
    eng::Vec2 local = point - getOrigin();
    // Conversion truncates towards zero, so up to one cell left of or below the board maps to 0.
    return {int(local.x / kGridWidth), int(local.y / kGridWidth)};
}

IRect IRect::move(kDirection dir) const {
    IVec2 step = getMoveOffset(dir);
    return {x + step.x, y + step.y, w, h};
}

eng::Rect IRect::toGL() const {
    eng::Vec2 o = getOrigin();
    return {o.x + x * kGridWidth, o.y + y * kGridWidth, w * kGridWidth, h * kGridWidth};
}

// Both ends count: from (2, 5) to (4, 5) gives 2 + 0 + 1 = 3.
int ILine::length() const {
    return std::abs(to.x - from.x) + std::abs(to.y - from.y) + 1;
}

eng::Vec2 getOrigin() {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    return {(screen.width - 16 * kGridWidth) / 2, screen.height / 2 - 190};
}

} // namespace game
