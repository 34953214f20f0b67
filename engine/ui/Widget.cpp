/*
 * Turns touches into highlighting, touch callbacks and clicks, and hands them on to the nearest
 * enclosing ScrollView. The touch listener is registered while the widget is running with touch
 * enabled, and dropped on exit. touch_ is the touch being followed; touchCancelled_ marks one that
 * was taken away before it ended. Such a touch no longer reaches the callbacks, but its moves and
 * its end still go to the scroll parent.
 */
#include "engine/ui/Widget.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"

namespace eng {

Widget* Widget::create() {
    auto* widget = new Widget();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Widget::Widget() = default;

Widget::~Widget() {
    unregisterListener();
}

bool Widget::init() {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_)
        return;
    touchEnabled_ = enabled;
    if (!enabled) {
        // Cancelled before the listener goes, because no end or cancel event would arrive
        // afterwards to tell the callback.
        if (touch_)
            cancelTouch(touch_);
        unregisterListener();
    } else if (isRunning()) {
        registerListener();
    }
}

void Widget::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    // The listener stays registered; onTouchBegan refuses new touches while disabled, and the rest
    // of a cancelled touch still reaches the scroll parent.
    enabled_ = enabled;
    if (!enabled && touch_)
        cancelTouch(touch_);
}

void Widget::setSwallowTouches(bool swallow) {
    swallowTouches_ = swallow;
    if (listener_)
        listener_->setSwallowTouches(swallow);
}

void Widget::onEnter() {
    Node::onEnter();
    if (touchEnabled_)
        registerListener();
}

void Widget::onExit() {
    unregisterListener();
    // The touch is dropped without a kCanceled callback; only the highlight is reset.
    touch_ = nullptr;
    setHighlighted(false);
    Node::onExit();
}

void Widget::registerListener() {
    if (listener_)
        return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallowTouches_);
    // The widget is kept alive through each handler: a callback may remove it from the scene.
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep = this;
        return onTouchBegan(touch);
    };
    listener_->onTouchMoved = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep = this;
        onTouchMoved(touch);
    };
    listener_->onTouchEnded = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep = this;
        onTouchEnded(touch);
    };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) {
        RefPtr<Widget> keep = this;
        onTouchCancelled(touch);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(),
                                                                                          this);
}

void Widget::unregisterListener() {
    if (!listener_)
        return;
    // The handlers capture a bare this, so they are emptied in case something else still holds the
    // listener.
    listener_->onTouchBegan = nullptr;
    listener_->onTouchMoved = nullptr;
    listener_->onTouchEnded = nullptr;
    listener_->onTouchCancelled = nullptr;
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_ = nullptr;
}

bool Widget::hitTest(Vec2 worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    Size size = getContentSize();
    // Margins widen the box on each side: width 100 with left 10 and right 5 gives x from -10 to
    // 105.
    Rect box(-hitMargins_.left, -hitMargins_.bottom, size.width + hitMargins_.left + hitMargins_.right,
             size.height + hitMargins_.bottom + hitMargins_.top);
    return box.containsPoint(local) && isInsideClippingParents(worldPoint);
}

// Each clipping ancestor must contain the point, so a widget scrolled out of view takes no touches
// there, whatever its margins. Clipping boxes are tested without margins.
bool Widget::isInsideClippingParents(Vec2 worldPoint) const {
    for (Node* node = getParent(); node; node = node->getParent()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget || !widget->isClippingChildren())
            continue;
        Size size = widget->getContentSize();
        if (!Rect(0.f, 0.f, size.width, size.height).containsPoint(widget->convertToNodeSpace(worldPoint)))
            return false;
    }
    return true;
}

ScrollView* Widget::getScrollParent() const {
    // Starts at the parent, so a ScrollView finds the one around it and not itself.
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* scroll = dynamic_cast<ScrollView*>(node))
            return scroll;
    return nullptr;
}

bool Widget::onTouchBegan(Touch* touch) {
    if (!enabled_ || !hitTest(touch->getLocation()))
        return false;
    touch_ = touch;
    touchCancelled_ = false;
    releasedInside_ = false;
    touchBeganPosition_ = touchMovePosition_ = touch->getLocation();
    setHighlighted(true);
    if (touchCallback_)
        touchCallback_(this, TouchEventType::kBegan);
    propagateTouchEvent(TouchEventType::kBegan, touch);
    return true;
}

void Widget::onTouchMoved(Touch* touch) {
    touchMovePosition_ = touch->getLocation();
    if (touch_ == touch && !touchCancelled_) {
        // Leaving the box only turns the highlight off; coming back turns it on again, and the
        // touch can still end as a click.
        setHighlighted(hitTest(touch->getLocation()));
        if (touchCallback_)
            touchCallback_(this, TouchEventType::kMoved);
    }
    propagateTouchEvent(TouchEventType::kMoved, touch);
}

void Widget::onTouchEnded(Touch* touch) {
    touchMovePosition_ = touch->getLocation();
    bool mine = touch_ == touch && !touchCancelled_;
    // Cleared before the callbacks, so one that disables the widget finds no touch to cancel and
    // causes no kCanceled after kEnded.
    touch_ = nullptr;
    if (mine) {
        releasedInside_ = hitTest(touch->getLocation());
        setHighlighted(false);
        if (touchCallback_)
            touchCallback_(this, TouchEventType::kEnded);
        // kEnded is sent wherever the finger lifts; a click also needs the release to be inside.
        if (releasedInside_ && clickCallback_)
            clickCallback_(this);
    }
    propagateTouchEvent(TouchEventType::kEnded, touch);
}

void Widget::onTouchCancelled(Touch* touch) {
    // False after cancelTouch(), so the callback does not hear kCanceled twice for one touch.
    bool mine = touch_ == touch && !touchCancelled_;
    touch_ = nullptr;
    if (mine) {
        setHighlighted(false);
        if (touchCallback_)
            touchCallback_(this, TouchEventType::kCanceled);
    }
    propagateTouchEvent(TouchEventType::kCanceled, touch);
}

void Widget::cancelTouch(const Touch* touch) {
    if (!touch || touch_ != touch || touchCancelled_)
        return;
    RefPtr<Widget> keep = this;
    // touch_ is kept and only marked, set before the callback so that a nested call returns at
    // once. The scroll parent is not told from here.
    touchCancelled_ = true;
    setHighlighted(false);
    if (touchCallback_)
        touchCallback_(this, TouchEventType::kCanceled);
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch) {
    if (!propagateTouchEvents_)
        return;
    if (ScrollView* scroll = getScrollParent())
        scroll->interceptTouchEvent(type, this, touch);
}

void Widget::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    onPressStateChanged(highlighted);
}

void Widget::onPressStateChanged(bool) {}

void Widget::visitClippedToBounds(Renderer& renderer, const AffineTransform& parentToWorld,
                                  uint32_t parentFlags) {
    AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    Size size = getContentSize();
    renderer.pushScissor(nodeToWorld.applyToRect(Rect(0.f, 0.f, size.width, size.height)));
    // Called by its qualified name, so an overriding visit() that uses this helper is not entered
    // again. It gets the parent's transform; nodeToWorld serves only the scissor box.
    Widget::visit(renderer, parentToWorld, parentFlags);
    renderer.popScissor();
}

} // namespace eng
