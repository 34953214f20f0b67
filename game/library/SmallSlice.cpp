/*
 * Presents a set of cells as a pixel container, taking colour, frames and speed from the parent
 * puzzle, or zeros without one.
 */
#include "game/library/SmallSlice.h"

#include "game/library/BigLevel.h"

namespace game {

uint32_t SmallSlice::getColor(int x, int y, int frame) const {
    return parent_ ? parent_->getColor(x, y, frame) : 0;
}

IRect SmallSlice::getBounds() const {
    // Computed once and then kept, so add the cells before asking for the bounds or the origin.
    if (bounds_.w == 0 && !cells_.empty())
        bounds_ = computeBounds();
    return bounds_;
}

IVec2 SmallSlice::getOrigin() const {
    const IRect bounds = getBounds();
    return {bounds.x, bounds.y};
}

void SmallSlice::visit(const CellVisitor& fn) const {
    for (IVec2 cell : cells_)
        fn(cell);
}

void SmallSlice::visit(int frame, const ColorVisitor& fn) const {
    // The cast keeps the bits: opaque black, 0xFF000000, arrives as a negative number.
    for (IVec2 cell : cells_)
        fn(cell, int(getColor(cell.x, cell.y, frame)));
}

int SmallSlice::getFrameCount() const {
    return parent_ ? parent_->getFrameCount() : 0;
}

float SmallSlice::getSpeed() const {
    return parent_ ? parent_->getSpeed() : 0.f;
}

} // namespace game
