/*
 * Turns offsets into position changes on one node. Nothing is remembered between calls: sizes are
 * read when a call runs, so the node's content size, scale and parent must be set first, and the
 * call repeated after they change. The screen calls write screen coordinates straight into the
 * node's position, which fits a parent whose origin is the screen's origin and which is not
 * scaled.
 */
#include "game/ui/Align.h"

#include "engine/scene/Node.h"
#include "game/ui/Screen.h"

namespace game {

eng::Size Align::nodeSize() const {
    return node_->getBoundingBox().size;
}

eng::Size Align::parentSize() const {
    eng::Node* parent = node_->getParent();
    eng::Size size = parent ? parent->getContentSize() : eng::Size();
    // One missing dimension replaces both: a parent 300 wide and 0 high counts as the whole
    // visible screen.
    if (size.width <= 0.f || size.height <= 0.f)
        return getScreenSize();
    return size;
}

void Align::setCenterX(float x) {
    node_->setPositionX(x);
}

void Align::setCenterY(float y) {
    node_->setPositionY(y);
}

// In a chain that starts from a temporary Align, the returned reference lasts only to the end of
// the full expression, so it must not be kept.
Align& Align::left(float x) {
    node_->setPositionX(x);
    return *this;
}

Align& Align::right(float x) {
    node_->setPositionX(getScreenSize().width - x);
    return *this;
}

Align& Align::bottom(float y) {
    node_->setPositionY(y);
    return *this;
}

Align& Align::safeBottom(float y) {
    node_->setPositionY(getSafeBottom() + y);
    return *this;
}

Align& Align::top(float y) {
    node_->setPositionY(getTop() - y);
    return *this;
}

Align& Align::leftMargin(float m) {
    setCenterX(m + nodeSize().width * 0.5f);
    return *this;
}

Align& Align::rightMargin(float m) {
    // On a screen 640 wide, a box 100 wide with m = 14 gets its centre at 640 - 50 - 14 = 576, and
    // its right edge at 626.
    setCenterX(getScreenSize().width - nodeSize().width * 0.5f - m);
    return *this;
}

Align& Align::bottomMargin(float m) {
    setCenterY(m + nodeSize().height * 0.5f);
    return *this;
}

Align& Align::topMargin(float m) {
    setCenterY(getTop() - nodeSize().height * 0.5f - m);
    return *this;
}

Align& Align::centerX(float dx) {
    node_->setPositionX(getCenter().x + dx);
    return *this;
}

Align& Align::centerY(float dy) {
    node_->setPositionY(getCenter().y + dy);
    return *this;
}

Align& Align::center(float dx, float dy) {
    node_->setPosition(getCenter() + eng::Vec2(dx, dy));
    return *this;
}

Align& Align::parentCenter(float dx, float dy) {
    eng::Size parent = parentSize();
    setCenterX(parent.width * 0.5f + dx);
    setCenterY(parent.height * 0.5f + dy);
    return *this;
}

Align& Align::parentLeft(float dx, float dy) {
    setCenterX(nodeSize().width * 0.5f + dx);
    setCenterY(parentSize().height * 0.5f + dy);
    return *this;
}

Align& Align::parentRight(float dx, float dy) {
    // dx is subtracted so that a positive value still moves inwards: in a parent 400 wide, a box
    // 100 wide with dx = 10 is centred at 340. dy is no inset here but a shift up from the middle.
    setCenterX(parentSize().width - nodeSize().width * 0.5f - dx);
    setCenterY(parentSize().height * 0.5f + dy);
    return *this;
}

Align& Align::parentTop(float dx, float dy) {
    setCenterX(parentSize().width * 0.5f + dx);
    // y grows upwards, so moving inwards from the top subtracts dy, while parentBottom() adds it.
    setCenterY(parentSize().height - nodeSize().height * 0.5f - dy);
    return *this;
}

Align& Align::parentBottom(float dx, float dy) {
    setCenterX(parentSize().width * 0.5f + dx);
    setCenterY(nodeSize().height * 0.5f + dy);
    return *this;
}

Align& Align::parentLeftTop(float dx, float dy) {
    setCenterX(nodeSize().width * 0.5f + dx);
    setCenterY(parentSize().height - nodeSize().height * 0.5f - dy);
    return *this;
}

Align& Align::parentLeftBottom(float dx, float dy) {
    setCenterX(nodeSize().width * 0.5f + dx);
    setCenterY(nodeSize().height * 0.5f + dy);
    return *this;
}

Align& Align::parentRightTop(float dx, float dy) {
    setCenterX(parentSize().width - nodeSize().width * 0.5f - dx);
    setCenterY(parentSize().height - nodeSize().height * 0.5f - dy);
    return *this;
}

Align& Align::parentRightBottom(float dx, float dy) {
    // Both offsets point into the parent from this corner: left for dx, up for dy.
    setCenterX(parentSize().width - nodeSize().width * 0.5f - dx);
    setCenterY(nodeSize().height * 0.5f + dy);
    return *this;
}

} // namespace game
