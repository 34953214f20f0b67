#pragma once

#include "game/model/IVec2.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class BigGameScene;
class BigSlice;
class SmallSlice;

// One piece of a big-puzzle slice, in the tray or on the board. Its cells are laid out from the lower-left
// corner (bx, by) of the small slice's bounds: cell (x, y) is centred at ((x - bx + 0.5) * 42,
// (y - by + 0.5) * 42); the node's content is the bounds at 42 points a cell and its anchor the centre.
// On the board `location` is the big-picture cell of that corner; the piece is in place when `location`
// is the slice's own corner. Dragging, lifting, snapping and the landing hint work as for a level's piece.
//
// The tag is the piece's index in its slice.
class SmallShape : public eng::Node {
public:
    static constexpr float kScaleInDrawer = 0.85f;
    static constexpr int kZSelected = 20;
    static constexpr int kZNormal = 10;
    static constexpr float kLiftInDrawer = 100.f;
    static constexpr float kLiftOnBoard = 40.f;
    static constexpr float kLiftSeconds = 0.1f;
    static constexpr float kSnapSeconds = 0.1f;
    static constexpr float kShadowOffsetX = 10.f;
    static constexpr float kShadowOffsetY = -10.f;
    static constexpr float kTopMargin = 120.f;
    static constexpr uint8_t kHintOpacity = 102;

    // `slice` is not owned: it belongs to the big puzzle, which the scene keeps.
    static SmallShape* create(const SmallSlice* slice);

    const SmallSlice* getSlice() const { return slice_; }

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setInDrawer(bool inDrawer);
    bool isInDrawer() const { return inDrawer_; }
    // Shows every cell in its colour of `frame`.
    void setAnimationFrame(int frame);

    void moveInGame(eng::Vec2 delta);
    void moveInDrawer(eng::Vec2 delta) { moveInGame(delta); }
    // The free landing cell nearest to the cell under the piece's lower-left square: that cell, then
    // left, right, up and down; false over the tray or when all five collide.
    bool findNearestDest();
    void alignToGrid();

    // Whether a world point lies in the piece's bounding rectangle (also its empty corners).
    bool containsPoint(eng::Vec2 worldPoint) const;
    bool containsLocation(IVec2 cell) const;
    bool hasCollsion(const SmallShape* other) const;
    bool checkCollsion() const;
    // Whether every cell, moved to the piece's location, is a cell of the slice.
    bool isInContainer(const BigSlice* slice) const;
    // On the board at the slice's own corner.
    bool isInPlace() const;
    bool isLocatedInDrawer() const;
    bool isOutOfBounds(eng::Vec2 delta) const;
    void setTargetDest();

    void showSelection();
    void hideSelection();
    eng::Node* createDestHint();
    eng::Node* getDestHint() const { return destHint_.get(); }
    // A translucent copy of the piece (the dest hint and the hint's ghost).
    eng::Node* createGhost() const;

    IVec2 getLocation() const { return location_; }
    void setLocation(IVec2 cell) { location_ = cell; }
    IVec2 getDest() const { return dest_; }
    void setDest(IVec2 cell) { dest_ = cell; }
    // The lower-left corner of the slice's bounds: the piece's own place.
    IVec2 getOrigin() const { return origin_; }

    eng::Vec2 boardPosition(IVec2 cell) const;
    eng::Vec2 getWorldPosition() const;
    const std::vector<eng::Sprite*>& getCellSprites() const { return cellSprites_; }
    BigGameScene* getGame() const;

protected:
    SmallShape() = default;
    bool init(const SmallSlice* slice);

private:
    eng::Node* getBoard() const;
    eng::Vec2 toBoardSpace(eng::Vec2 worldPoint) const;
    eng::Vec2 cellCentre(IVec2 cell) const;

    const SmallSlice* slice_ = nullptr;
    IVec2 origin_;
    std::vector<IVec2> cells_; // the slice's cells, in the order of cellSprites_
    eng::RefPtr<eng::Node> cellsLayer_;
    eng::RefPtr<eng::Node> selectionLayer_;
    std::vector<eng::Sprite*> cellSprites_;
    eng::RefPtr<eng::Node> destHint_;
    bool inDrawer_ = false;
    bool selected_ = false;
    IVec2 location_;
    IVec2 dest_;
};

} // namespace game
