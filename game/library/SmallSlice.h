#pragma once

#include "game/model/IVec2.h"
#include "game/model/PixelContainer.h"

#include <unordered_set>

namespace game {

class BigLevel;

// One piece of a big-puzzle slice: a set of cells in the big picture's coordinates, coloured by the
// big puzzle it belongs to.
class SmallSlice : public PixelContainer {
public:
    void setParent(const BigLevel* parent) { parent_ = parent; }
    const BigLevel* getParent() const { return parent_; }
    void addCell(IVec2 cell) { cells_.insert(cell); }
    const std::unordered_set<IVec2>& getCells() const { return cells_; }
    size_t getPixelCount() const { return cells_.size(); }

    // The parent's colour of a cell (0xAARRGGBB), 0 for no cell.
    uint32_t getColor(int x, int y, int frame) const;
    // The lower-left corner of the bounds: where the piece sits when it is in place.
    IVec2 getOrigin() const;
    IRect getBounds() const;

    bool contains(IVec2 p) const override { return cells_.count(p) != 0; }
    // Every cell, in no particular order.
    void visit(const CellVisitor& fn) const override;
    // Every cell with the parent's colour in `frame`, 0 included.
    void visit(int frame, const ColorVisitor& fn) const override;
    int getFrameCount() const override;
    float getSpeed() const override;

private:
    const BigLevel* parent_ = nullptr;
    std::unordered_set<IVec2> cells_;
    mutable IRect bounds_; // computed on first use; empty while its width is 0
};

} // namespace game
