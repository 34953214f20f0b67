#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <functional>

namespace eng {

class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

// Space added around a widget's box for hit testing (negative values shrink it).
struct HitMargins {
    float left = 0.f;
    float right = 0.f;
    float bottom = 0.f;
    float top = 0.f;
};

// A touchable node. While touch is enabled it claims touches that begin on it (its content box, widened
// by the hit margins, and inside every clipping scroll view above it), and swallows them unless told
// otherwise. It reports the press, each move, the release (knowing whether it came inside) and a cancel.
// A press whose release comes inside is a click. A disabled widget claims nothing and keeps its look.
//
// Inside a scroll view a widget hands its touch events on to the nearest scroll view above it, which may
// turn the touch into a scroll: then the widget gets a cancel and hears nothing more of that touch.
class Widget : public Node {
public:
    enum class TouchEventType { kBegan, kMoved, kEnded, kCanceled };
    using TouchCallback = std::function<void(Widget*, TouchEventType)>;
    using ClickCallback = std::function<void(Widget*)>;

    static Widget* create();

    // Touch handling on or off; off by default for plain widgets, on for buttons, scroll views and
    // edit boxes.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget ignores touches; a touch in progress is cancelled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // Whether touch events go on to the nearest scroll view above (on by default).
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // Pressed and the touch is over the widget now.
    bool isHighlighted() const { return highlighted_; }
    // During a kEnded callback: whether the release came over the widget.
    bool isReleasedInside() const { return releasedInside_; }
    // Where the current or last touch began and is, in world points.
    Vec2 getTouchBeganPosition() const { return touchBeganPosition_; }
    Vec2 getTouchMovePosition() const { return touchMovePosition_; }

    void setHitMargins(HitMargins margins) { hitMargins_ = margins; }
    HitMargins getHitMargins() const { return hitMargins_; }
    // Whether a point in world space is on the widget: inside its widened box and inside the clipping
    // of every scroll view above it. Subclasses may widen or reshape it.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Whether the point lies inside the visible area of every clipping scroll view above the widget.
    bool isInsideClippingParents(Vec2 worldPoint) const;

    // Ends the widget's part in the touch: a kCanceled callback, no more events of it. Scroll views call
    // it when a touch that began on the widget becomes a scroll.
    void cancelTouch(const Touch* touch);

    // The nearest scroll view above the widget, or null.
    ScrollView* getScrollParent() const;

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    ~Widget() override;
    bool init() override;

    // The touch phases as the widget sees them; the defaults keep the press state, call the callbacks
    // and hand the event on to the scroll parent. Overrides call them to keep that behaviour.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // The press look changed (pressed and over the widget, or not).
    virtual void onPressStateChanged(bool highlighted);
    // Whether hitTest and clipping parents use this widget's bounds to clip what lies inside it.
    virtual bool isClippingChildren() const { return false; }
    void propagateTouchEvent(TouchEventType type, Touch* touch);
    // Visits the widget with everything it and its children draw cut to its own bounds.
    void visitClippedToBounds(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags);

    const Touch* currentTouch() const { return touch_; }

private:
    void registerListener();
    void unregisterListener();
    void setHighlighted(bool highlighted);

    RefPtr<EventListenerTouchOneByOne> listener_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallowTouches_ = true;
    bool propagateTouchEvents_ = true;
    bool highlighted_ = false;
    bool releasedInside_ = false;
    // The touch the widget is pressed by (compared, never dereferenced after it ends).
    const Touch* touch_ = nullptr;
    // The touch was taken over by a scroll view: its remaining events only go on to the scroll parent.
    bool touchCancelled_ = false;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    HitMargins hitMargins_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

} // namespace eng
