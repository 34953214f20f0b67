#pragma once

#include "game/library/SmallSlice.h"
#include "game/model/PixelContainer.h"

#include <cstdint>
#include <vector>

namespace game {

class BigLevel;

// One part of a big puzzle, played as a puzzle of its own whose pieces are its small slices.
class BigSlice : public PixelContainer {
public:
    // Sets the owner of the slice and of every small slice.
    void setParent(const BigLevel* parent);
    const BigLevel* getParent() const { return parent_; }

    // The flat colour (0xAARRGGBB) the slice is shown in until it is completed.
    uint32_t color = 0;
    std::vector<SmallSlice> slices;

    // Cells over all small slices.
    size_t getPixelCount() const;
    IRect getBounds() const;

    bool contains(IVec2 p) const override;
    // The small slices' walks, in order.
    void visit(const CellVisitor& fn) const override;
    void visit(int frame, const ColorVisitor& fn) const override;
    int getFrameCount() const override;
    float getSpeed() const override;

private:
    const BigLevel* parent_ = nullptr;
    mutable IRect bounds_;
};

} // namespace game
