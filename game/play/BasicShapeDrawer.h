#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/LayerColor.h"
#include "engine/ui/ScrollView.h"

#include <vector>

namespace eng {
class Touch;
}

namespace game {

class BasicGame;
class BasicShape;

// The piece tray at the bottom of a puzzle screen: a horizontally scrolling strip the width of the screen
// that bounces at its ends, with its own background, a track along its top edge and a white thumb on the
// track showing which part of the strip is in view. The three decorations are siblings of the strip (added
// to its parent when it enters), so they draw behind whatever the parent puts above the strip.
//
// In it lie the pieces not yet placed, left to right at 0.85 scale, 30 points apart. A touch on a piece
// picks it up and drags it; a touch anywhere else scrolls the tray. A piece let go over the board where it
// can land goes to the scene; one let go over the tray (or where it cannot land) goes back into the tray
// where it was dropped.
class BasicShapeDrawer : public eng::ScrollView {
public:
    static constexpr float kSpacing = 30.f;
    // Pieces' centres sit this far above the middle of the tray.
    static constexpr float kRaise = 20.f;
    static constexpr float kLayoutSeconds = 0.1f;
    static constexpr float kBaseHeight = 434.f;
    static constexpr float kTrackHeight = 8.f;
    static constexpr float kThumbWidth = 176.f;
    static constexpr int kZBackground = 8;
    static constexpr int kZTrack = 9;

    // 434 points on the 1334-point reference screen, growing by half of any extra height.
    static float getTrayHeight();

    // Scrolls and keeps the thumb in step.
    void moveInnerContainer(eng::Vec2 delta, bool reachedBoundary) override;
    // Places the thumb for a container at x = `offset`; hidden while everything fits in the view.
    void updateScrollBar(float offset);

    eng::LayerColor* getBackgroundLayer() const { return background_.get(); }
    eng::LayerColor* getTrack() const { return track_.get(); }
    eng::LayerColor* getThumb() const { return thumb_.get(); }

    void onEnter() override;

    // Fills the tray with these pieces, in this order.
    void setShapes(std::vector<BasicShape*> shapes);
    template <class ShapeT>
    void setShapes(const std::vector<ShapeT*>& shapes) {
        setShapes(std::vector<BasicShape*>(shapes.begin(), shapes.end()));
    }
    // Takes a piece back from the board, where it was dropped among the others (at the end while a hint
    // points at a piece in the tray, so the hinted piece keeps its place).
    void insertShape(BasicShape* shape);
    // Hands a piece out of the tray: it leaves the tray's children, placed in screen points. The caller
    // keeps it alive.
    void removeShape(BasicShape* shape);
    // Appends a piece at the end of the tray.
    void addShape(BasicShape* shape);
    // Shuffles the pieces.
    void resort(bool animated);
    // Moves every piece to its slot, over 0.1 s when animated.
    void moveShapesToDest(bool animated);
    // Sizes the scrolling area to the pieces (at least the screen width).
    void updateContentSize();
    // The pieces' scaled widths plus the gaps before, between and after them.
    float computeContentWidth() const;

    bool isEmpty() const { return shapes_.empty(); }
    // The puzzle scene the tray is in, or null.
    BasicGame* getPuzzle() const;

protected:
    BasicShapeDrawer() = default;
    bool init() override;

    // The pieces in tray order, and the one in the player's hand, as the tray's own kind of piece.
    template <class ShapeT>
    std::vector<ShapeT*> shapesAs() const {
        std::vector<ShapeT*> shapes;
        shapes.reserve(shapes_.size());
        for (BasicShape* shape : shapes_)
            shapes.push_back(static_cast<ShapeT*>(shape));
        return shapes;
    }
    BasicShape* getDraggedPiece() const { return draggedShape_.get(); }

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

private:
    // The piece a touch at this point picks up, or null (the touch scrolls).
    BasicShape* pickShape(eng::Vec2 worldPoint) const;
    // Puts the piece into the list before the first piece lying right of it.
    void insertByPosition(BasicShape* shape);
    void releaseDraggedShape();
    // The piece a hint points at, or null.
    BasicShape* getHintShape() const;

    std::vector<BasicShape*> shapes_; // children of the inner container
    eng::RefPtr<BasicShape> draggedShape_;
    // The touch that drags draggedShape_ (compared, never dereferenced after it ends).
    const eng::Touch* dragTouch_ = nullptr;
    eng::RefPtr<eng::LayerColor> background_;
    eng::RefPtr<eng::LayerColor> track_;
    eng::RefPtr<eng::LayerColor> thumb_;
};

} // namespace game
