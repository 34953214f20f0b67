/*
 * Presents a list of small slices as one puzzle. Cell counts, hit tests and walks go through the
 * small slices in order, while frame count and speed come from the parent level and are 0 until
 * setParent has given it one.
 */
#include "game/library/BigSlice.h"

#include "game/library/BigLevel.h"

namespace game {

void BigSlice::setParent(const BigLevel* parent) {
    parent_ = parent;
    for (SmallSlice& small : slices)
        small.setParent(parent);
}

size_t BigSlice::getPixelCount() const {
    size_t count = 0;
    for (const SmallSlice& small : slices)
        count += small.getPixelCount();
    return count;
}

IRect BigSlice::getBounds() const {
    // A width of 0 is taken as not yet computed, so a slice without cells is looked at again on
    // the next call. Once set, the rectangle is kept even if the small slices change.
    if (bounds_.w == 0 && getPixelCount() > 0)
        bounds_ = computeBounds();
    return bounds_;
}

bool BigSlice::contains(IVec2 p) const {
    for (const SmallSlice& small : slices)
        if (small.contains(p))
            return true;
    return false;
}

void BigSlice::visit(const CellVisitor& fn) const {
    for (const SmallSlice& small : slices)
        small.visit(fn);
}

void BigSlice::visit(int frame, const ColorVisitor& fn) const {
    for (const SmallSlice& small : slices)
        small.visit(frame, fn);
}

int BigSlice::getFrameCount() const {
    return parent_ ? parent_->getFrameCount() : 0;
}

float BigSlice::getSpeed() const {
    return parent_ ? parent_->getSpeed() : 0.f;
}

} // namespace game
