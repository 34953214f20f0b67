#pragma once

#include "engine/base/Geometry.h"

namespace eng {
class Node;
}

namespace game {

// Places a node on the screen or inside its parent, one coordinate per call, in chains:
//   Align(button).rightMargin(14).topMargin(24);
// The plain calls (left, right, bottom, top, center...) set the position itself. The margin and parent
// calls place the node's centre so that its box lies against the edge, which is where a node anchored
// at its centre (the usual case) ends up. A node's size is its box in its parent (content size times
// scale); a parent of size zero, or none, counts as the visible screen.
class Align {
public:
    explicit Align(eng::Node* node) : node_(node) {}

    // x = x; x = screen width - x.
    Align& left(float x);
    Align& right(float x);
    // y = y; y = safe bottom + y; y = screen height - y.
    Align& bottom(float y);
    Align& safeBottom(float y);
    Align& top(float y);

    // The box's edge `m` points in from the screen's edge.
    Align& leftMargin(float m);
    Align& rightMargin(float m);
    Align& bottomMargin(float m);
    Align& topMargin(float m);

    // Relative to the screen centre.
    Align& centerX(float dx = 0.f);
    Align& centerY(float dy = 0.f);
    Align& center(float dx = 0.f, float dy = 0.f);

    // The box centred in the parent, moved by (dx, dy).
    Align& parentCenter(float dx = 0.f, float dy = 0.f);
    // The box against that side of the parent, moved inwards by dx horizontally and dy vertically; for the
    // middle sides the other coordinate is the parent's centre plus the second offset.
    Align& parentLeft(float dx = 0.f, float dy = 0.f);
    Align& parentRight(float dx = 0.f, float dy = 0.f);
    Align& parentTop(float dx = 0.f, float dy = 0.f);
    Align& parentBottom(float dx = 0.f, float dy = 0.f);
    Align& parentLeftTop(float dx = 0.f, float dy = 0.f);
    Align& parentLeftBottom(float dx = 0.f, float dy = 0.f);
    Align& parentRightTop(float dx = 0.f, float dy = 0.f);
    Align& parentRightBottom(float dx = 0.f, float dy = 0.f);

private:
    eng::Size nodeSize() const;
    eng::Size parentSize() const;
    // The position for the node's centre.
    void setCenterX(float x);
    void setCenterY(float y);

    eng::Node* node_;
};

} // namespace game
