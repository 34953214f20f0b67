#pragma once

#include "game/model/IVec2.h"

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <vector>

namespace eng {
class Sprite;
}

namespace game {

class BasicGame;

// One piece on screen, in the tray or on the board: a level's piece or a big-puzzle slice's. Its cells are
// given as offsets from the lower-left corner of its bounding box, one 42-point square each; the node's own
// space has its origin at that corner and its anchor at the centre, so its position is the centre of the
// box. On the board `location` is the cell of that corner; `dest` is where the piece would land if it were
// let go now; `origin` is the cell of the corner at the piece's own place in the picture.
//
// Picking up, dragging, the landing hint, snapping and collisions work the same for every piece; a kind of
// piece supplies its cells' sprites and colours.
class BasicShape : public eng::Node {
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
    // The landing hint and the hint's copy of a piece are this opaque.
    static constexpr uint8_t kGhostOpacity = 102;
    // The landing hint's bricks sit a little lower, like a shadow under the piece.
    static constexpr float kDestHintDrop = 5.f;

    // Selecting lifts the piece and shows its selection glow and landing hint; deselecting a board piece
    // snaps it to its landing cell (alignToGrid).
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // A piece in the tray shows the picture's first frame.
    void setInDrawer(bool inDrawer);
    bool isInDrawer() const { return inDrawer_; }

    // Shows each cell's colour in `frame`. Pieces in the tray or being dragged stay as they are unless
    // forced.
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

    // Whether the piece lies still on the board this frame, as placed: shown, not held, not in the tray,
    // at its location's position, unscaled and unturned, its cells shown at full opacity. Its opaque
    // cells then hide whatever the board draws under them.
    bool isAtRestOnBoard() const;
    // Whether cell `index` shows an opaque frame in every frame of the picture's animation.
    virtual bool isCellAlwaysOpaque(size_t index) const { return false; }

    // Appends the four corners of each cell, drawn as the piece's own visit would draw them, to `quads`,
    // when all the piece shows is opaque cells of one state (no glow; every cell an opaque frame at full
    // opacity through the plain program), which `state` then holds (a piece shown after others of another
    // state does not fit the run). False, appending nothing, otherwise; true with nothing appended for a
    // hidden piece.
    bool appendOpaqueCells(const eng::AffineTransform& parentToWorld, std::vector<eng::Vertex>& quads,
                           eng::DrawState& state) const;

    // The largest rectangle of cells all in `cells` (the first found of equal area); empty for none.
    static IRect largestBlock(const std::vector<IVec2>& cells);

    // Whether a world point lies on one of the piece's cells.
    virtual bool containsPoint(eng::Vec2 worldPoint) const;
    // Whether the piece, at its location, covers this board cell.
    bool containsLocation(IVec2 cell) const;
    // Whether this piece at its `dest` would overlap `other` at its location.
    bool hasCollsion(const BasicShape* other) const;
    // Whether this piece at its `dest` would overlap a piece on the board.
    bool checkCollsion() const;
    // Whether the piece's centre lies over the tray.
    bool isLocatedInDrawer() const;
    // Whether moving by `delta` would break the drag limits.
    bool isOutOfBounds(eng::Vec2 delta) const;
    // Makes the piece's own place in the picture its landing cell and shows the glow (hints use it).
    void setTargetDest();

    void showSelection();
    void hideSelection();
    // On (the default), the glow is drawn only where the piece's own opaque cells, drawn over it, leave it
    // showing (see drawGlowAroundCells); off, each cell's glow is drawn whole (a comparison drawing).
    void setCropsGlow(bool crop) { cropsGlow_ = crop; }
    // Whether the glow around the piece shows (selected, hinted or focused by the keyboard).
    bool isSelectionShown() const;
    // A translucent copy of the piece in the first frame, its bricks `drop` points low.
    eng::Node* createGhost(float drop = 0.f) const;
    // The translucent copy of the piece on the board marking where it would land; made once, on the
    // first selection, into the game's board.
    eng::Node* createDestHint();
    eng::Node* getDestHint() const { return destHint_.get(); }

    IVec2 getLocation() const { return location_; }
    void setLocation(IVec2 cell) { location_ = cell; }
    IVec2 getDest() const { return dest_; }
    void setDest(IVec2 cell) { dest_ = cell; }
    IVec2 getOrigin() const { return origin_; }
    // Puts a board piece on `cell` at once (a puzzle taken up again), without snapping or checks.
    void placeAt(IVec2 cell);
    // The cells, as offsets from the lower-left corner, in the order of getCellSprites().
    const std::vector<IVec2>& getOffsets() const { return offsets_; }

    // Where the piece's centre goes, in board points, when its lower-left corner is on `cell`.
    eng::Vec2 boardPosition(IVec2 cell) const;
    // The piece's centre in world points.
    eng::Vec2 getWorldPosition() const;
    // The cell sprite of each cell (null for a cell that has no brick).
    const std::vector<eng::Sprite*>& getCellSprites() const { return cellSprites_; }

    // The puzzle scene the piece is in, or null.
    BasicGame* getPuzzle() const;

protected:
    BasicShape() = default;
    // Sizes the node to `columns` x `rows` cells and makes its layers; `origin` is its own place.
    bool initShape(int columns, int rows, IVec2 origin);
    // Adds a cell at `offset` with its sprite (which may be null) and its glow.
    void addCell(IVec2 offset, eng::Sprite* sprite);
    // The centre of the cell at `offset`, in the node's space.
    static eng::Vec2 cellCentre(IVec2 offset);

    // A new sprite of cell `index` in the first frame, or null when it has none.
    virtual eng::Sprite* createCellSprite(size_t index) const = 0;
    // Shows every cell's colour in `frame`.
    virtual void showFrame(int frame) = 0;
    // After the piece was selected or let go.
    virtual void onSelectionChanged() {}
    // The small burst where the piece lands at `target` (board points).
    virtual void addLandingBurst(eng::Vec2 target);

private:
    friend class GlowLayer;
    // Draws the glow's sprites, the selection layer's children, each as the parts of its quad that no
    // opaque cell of the piece covers: a glow is three cells wide around its cell, and the cells are drawn
    // over it, unscaled and unturned in the same space. False, drawing nothing, when the glows or cells are
    // not laid out that way.
    bool drawGlowAroundCells(eng::Renderer& renderer, const eng::AffineTransform& layerToWorld);
    // Marks in opaqueCells_, a grid over the piece's box, the cells that draw an opaque square exactly on
    // their place now (an opaque frame at full opacity, unscaled and unturned in the piece's space); false
    // when the cells are not laid out in the piece's space.
    bool markOpaqueCells(int& columns, int& rows);

    // The board node that holds the landing hint and the pieces, or null outside a puzzle scene.
    eng::Node* getBoard() const;
    eng::Vec2 toBoardSpace(eng::Vec2 worldPoint) const;

    eng::RefPtr<eng::Node> cellsLayer_;
    eng::RefPtr<eng::Node> selectionLayer_;
    std::vector<IVec2> offsets_;
    std::vector<eng::Sprite*> cellSprites_; // children of cellsLayer_
    size_t cellCount_ = 0;                  // of them not null
    size_t firstCell_ = 0;                  // the first not null
    eng::RefPtr<eng::Node> destHint_;
    bool inDrawer_ = false;
    bool selected_ = false;
    bool cropsGlow_ = true;
    std::vector<uint8_t> opaqueCells_; // during drawGlowAroundCells, kept to reuse the storage
    IVec2 origin_;
    IVec2 location_;
    IVec2 dest_;
};

} // namespace game
