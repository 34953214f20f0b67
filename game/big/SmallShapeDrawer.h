#pragma once

#include "game/play/BasicShapeDrawer.h"

#include "engine/base/RefPtr.h"

#include <vector>

namespace game {

class BigGameScene;
class SmallShape;

// The piece tray of a big-puzzle slice: the slice's pieces not yet placed, left to right at 0.85 scale,
// 30 points apart. A touch on a piece (anywhere in its bounding rectangle) picks it up and drags it; a
// touch anywhere else scrolls the tray. A piece let go over the board where it can land goes to the
// scene; one let go over the tray (or where it cannot land) goes back where it was dropped.
class SmallShapeDrawer : public BasicShapeDrawer {
public:
    static constexpr float kSpacing = 30.f;
    // Pieces' centres sit this far above the middle of the tray.
    static constexpr float kRaise = 20.f;
    static constexpr float kLayoutSeconds = 0.1f;

    static SmallShapeDrawer* create();

    // Fills the tray with these pieces, in this order.
    void setShapes(const std::vector<SmallShape*>& shapes);
    // Takes a piece back from the board, where it was dropped among the others (at the end while a hint
    // points at a piece in the tray, so the hinted piece keeps its place).
    void insertShape(SmallShape* shape);
    // Hands a piece out of the tray: it leaves the tray's children, placed in screen points. The caller
    // keeps it alive.
    void removeShape(SmallShape* shape);
    // Appends a piece at the end of the tray.
    void addShape(SmallShape* shape);
    // Shuffles the pieces.
    void resort(bool animated);
    // Moves every piece to its slot, over 0.1 s when animated.
    void moveShapesToDest(bool animated);
    // Sizes the scrolling area to the pieces (at least the screen width).
    void updateContentSize();
    // The pieces' scaled widths plus the gaps before, between and after them.
    float computeContentWidth() const;

    const std::vector<SmallShape*>& getShapes() const { return shapes_; }
    bool isEmpty() const { return shapes_.empty(); }
    SmallShape* getDraggedShape() const { return draggedShape_.get(); }
    // The puzzle scene the tray is in, or null.
    BigGameScene* getGame() const;

protected:
    SmallShapeDrawer() = default;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

private:
    // The piece a touch at this point picks up, or null (the touch scrolls).
    SmallShape* pickShape(eng::Vec2 worldPoint) const;
    // Puts the piece into the list before the first piece lying right of it.
    void insertByPosition(SmallShape* shape);
    void releaseDraggedShape();

    std::vector<SmallShape*> shapes_; // children of the inner container
    eng::RefPtr<SmallShape> draggedShape_;
    // The touch that drags draggedShape_ (compared, never dereferenced after it ends).
    const eng::Touch* dragTouch_ = nullptr;
};

} // namespace game
