#pragma once

#include "game/model/IVec2.h"
#include "game/model/ShapeData.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class GameScene;
class LevelData;

// One piece on screen, in the tray or on the board. The node's own space has its origin at the lower-left
// corner of the piece's bounding box (one 42-point square per cell); its anchor is the centre, so its
// position is the centre of that box. On the board `location` is the cell of that lower-left corner;
// `dest` is where the piece would land if it were let go now.
//
// The tag is the piece's index in the level's piece list.
class Shape : public eng::Node {
public:
    // Pieces in the tray are shown at this scale (full scale while dragged).
    static constexpr float kScaleInDrawer = 0.85f;
    // Drawn above the other pieces while dragged.
    static constexpr int kZSelected = 20;
    static constexpr int kZNormal = 10;
    // Lifts on selection, so the finger does not hide the piece.
    static constexpr float kLiftInDrawer = 100.f;
    static constexpr float kLiftOnBoard = 40.f;
    static constexpr float kLiftSeconds = 0.1f;
    static constexpr float kSnapSeconds = 0.1f;
    // The drag shadow of a piece over the tray sits this far right and down.
    static constexpr float kShadowOffsetX = 10.f;
    static constexpr float kShadowOffsetY = -10.f;
    // A drag may not carry the piece's bottom edge below the screen or higher than this under the top.
    static constexpr float kTopMargin = 120.f;

    // `data` is not owned: it belongs to the level's picture, which outlives the scene's pieces.
    static Shape* create(ShapeData* data);

    ShapeData* getData() const { return data_; }

    // Selecting lifts the piece and shows its selection glow and landing hint; deselecting a board piece
    // snaps it to its landing cell (alignToGrid).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // A piece in the tray shows the picture's first frame.
    void setInDrawer(bool inDrawer);
    bool isInDrawer() const { return inDrawer_; }

    // Shows each animated cell's colour in `frame`. Pieces in the tray or being dragged stay as they are
    // unless forced.
    void setAnimationFrame(int frame, bool force);

    // Drags by `delta` (world points) unless that breaks the drag limits, then updates the landing hint.
    // The two are the same: a piece follows the pointer alike in the tray and on the board.
    void moveInGame(eng::Vec2 delta);
    void moveInDrawer(eng::Vec2 delta) { moveInGame(delta); }
    // Looks for a free landing cell around the cell under the centre of the piece's lower-left cell: that
    // cell, then left, right, up and down. False (and `dest` unchanged) over the tray or when all five
    // collide with board pieces.
    bool findNearestDest();
    // Moves the piece onto `dest`, which becomes its location, with a click and a small burst.
    void alignToGrid();

    // Whether a world point lies on one of the piece's cells.
    bool containsPoint(eng::Vec2 worldPoint) const;
    // Whether the piece, at its location, covers this board cell.
    bool containsLocation(IVec2 cell) const;
    // Whether this piece at its `dest` would overlap `other` at its location.
    bool hasCollsion(const Shape* other) const;
    // Whether this piece at its `dest` would overlap a piece on the board.
    bool checkCollsion() const;
    // Whether every cell of the piece, at its location, is a cell of the picture.
    bool isInContainer(const LevelData* level) const;
    // Whether the piece's centre lies over the tray.
    bool isLocatedInDrawer() const;
    // Whether moving by `delta` would break the drag limits.
    bool isOutOfBounds(eng::Vec2 delta) const;
    // Makes the piece's own place in the picture its landing cell and shows the glow (hints use it).
    void setTargetDest();

    void showSelection();
    void hideSelection();
    // The translucent copy of the piece on the board marking where it would land; made once, on the
    // first selection, into the game's board.
    eng::Node* createDestHint();
    eng::Node* getDestHint() const { return destHint_.get(); }
    // Whether the glow around the piece shows (selected, hinted or focused by the keyboard).
    bool isSelectionShown() const;

    IVec2 getLocation() const { return location_; }
    void setLocation(IVec2 cell) { location_ = cell; }
    IVec2 getDest() const { return dest_; }
    void setDest(IVec2 cell) { dest_ = cell; }
    // Puts a board piece on `cell` at once (a puzzle taken up again), without snapping or checks.
    void placeAt(IVec2 cell);

    // Where the piece's centre goes, in board points, when its lower-left corner is on `cell`.
    eng::Vec2 boardPosition(IVec2 cell) const;
    // The piece's centre in world points.
    eng::Vec2 getWorldPosition() const;
    // The cell sprite of each block (null for a block whose colour has no brick).
    const std::vector<eng::Sprite*>& getCellSprites() const { return cellSprites_; }

    // The puzzle scene the piece is in, or null.
    GameScene* getGame() const;

protected:
    Shape() = default;
    bool init(ShapeData* data);

private:
    // The board node that holds the landing hint and the pieces, or null outside a puzzle scene.
    eng::Node* getBoard() const;
    eng::Vec2 toBoardSpace(eng::Vec2 worldPoint) const;

    ShapeData* data_ = nullptr;
    eng::RefPtr<eng::Node> cellsLayer_;
    eng::RefPtr<eng::Node> selectionLayer_;
    std::vector<eng::Sprite*> cellSprites_; // children of cellsLayer_
    eng::RefPtr<eng::Node> destHint_;
    bool inDrawer_ = false;
    bool selected_ = false;
    IVec2 location_;
    IVec2 dest_;
};

} // namespace game
