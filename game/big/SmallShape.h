#pragma once

#include "game/play/BasicShape.h"

namespace game {

class BigGameScene;
class BigSlice;
class SmallSlice;

// One piece of a big-puzzle slice, in the tray or on the board (see BasicShape). Its cells are the small
// slice's, laid out from the lower-left corner (bx, by) of the small slice's bounds: cell (x, y) sits at
// offset (x - bx, y - by), and the node's content is the bounds at 42 points a cell. On the board
// `location` is the big-picture cell of that corner; the piece is in place when `location` is the slice's
// own corner (its origin).
//
// The tag is the piece's index in its slice.
class SmallShape : public BasicShape {
public:
    // `slice` is not owned: it belongs to the big puzzle, which the scene keeps.
    static SmallShape* create(const SmallSlice* slice);

    const SmallSlice* getSlice() const { return slice_; }

    // Whether a world point lies in the piece's bounding rectangle (also its empty corners).
    bool containsPoint(eng::Vec2 worldPoint) const override;
    // Whether every cell, moved to the piece's location, is a cell of the slice.
    bool isInContainer(const BigSlice* slice) const;
    // On the board at the slice's own corner.
    bool isInPlace() const;

    BigGameScene* getGame() const;

protected:
    SmallShape() = default;
    bool init(const SmallSlice* slice);

    eng::Sprite* createCellSprite(size_t index) const override;
    void showFrame(int frame) override;
    // The burst rides on the piece, at its centre.
    void addLandingBurst(eng::Vec2 target) override;

private:
    // The big-picture cell of cell `index`, and its colour in `frame`.
    IVec2 cellAt(size_t index) const;
    uint32_t colorAt(size_t index, int frame) const;

    const SmallSlice* slice_ = nullptr;
};

} // namespace game
