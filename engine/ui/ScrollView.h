#pragma once

#include "engine/ui/Widget.h"

#include <array>
#include <cstdint>
#include <functional>

namespace eng {

class LayerColor;

// A clipped window onto a larger inner container. Dragging moves the container along the enabled
// directions; a fling keeps it going with decaying speed; with bounce on it can be pulled past its ends
// (at half speed) and springs back when let go, otherwise it stops at them. The container can be moved by
// code at once (jump) or over a time (scroll), to a position, a percentage or an edge. Content goes into
// getInnerContainer().
//
// Container positions: (0, 0) puts the container's lower-left corner on the view's; the container spans
// x in [view width - container width, 0] and y in [view height - container height, 0]. "Top" is the
// container's top edge at the view's top (y at its lowest); vertical percentages run from 0 at the top
// to 100 at the bottom, horizontal ones from 0 at the left to 100 at the right.
//
// Touches: the view claims touches that begin inside it, and hears those that begin on widgets inside it
// through Widget's hand-on. A touch becomes a scroll once it has moved kScrollThreshold points along a
// direction the view scrolls in (the main direction of the movement when nested views share a touch);
// the widget it began on then gets a cancel. A touch that lands while the container is still gliding
// stops it and scrolls at once. No scroll bar is shown unless enabled.
class ScrollView : public Widget {
public:
    enum class Direction { kNone, kVertical, kHorizontal, kBoth };
    enum class EventType {
        kScrollToTop, // the container arrived at an edge
        kScrollToBottom,
        kScrollToLeft,
        kScrollToRight,
        kScrolling, // the container moved (drag, glide or scroll by code)
        kBounceTop, // springing back from past an edge
        kBounceBottom,
        kBounceLeft,
        kBounceRight,
        kContainerMoved, // any change of the container's position, jumps included
        kScrollingBegan, // a drag began
        kScrollingEnded, // a drag ended (a glide or spring back may follow)
        kAutoscrollEnded // a glide, spring back or timed scroll came to rest
    };
    using EventCallback = std::function<void(ScrollView*, EventType)>;

    static constexpr float kScrollThreshold = 10.f;
    static constexpr float kBounceBackDuration = 0.3f;

    static ScrollView* create();
    static ScrollView* create(Size size, Direction direction = Direction::kVertical);

    void setDirection(Direction direction);
    Direction getDirection() const { return direction_; }
    bool scrollsVertically() const {
        return direction_ == Direction::kVertical || direction_ == Direction::kBoth;
    }
    bool scrollsHorizontally() const {
        return direction_ == Direction::kHorizontal || direction_ == Direction::kBoth;
    }

    Node* getInnerContainer() const { return container_.get(); }
    // Never smaller than the view; the top-left corner of what is shown stays where it was.
    void setInnerContainerSize(Size size);
    Size getInnerContainerSize() const;
    // Sets the container's position as given (no clamping); events as for a jump.
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const;
    // The container positions the view allows.
    Vec2 getMinContainerPosition() const;
    Vec2 getMaxContainerPosition() const { return {0.f, 0.f}; }
    // The allowed position nearest to `position`.
    Vec2 clampContainerPosition(Vec2 position) const;

    void setBounceEnabled(bool enabled) { bounceEnabled_ = enabled; }
    bool isBounceEnabled() const { return bounceEnabled_; }
    void setInertiaScrollEnabled(bool enabled) { inertiaEnabled_ = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaEnabled_; }
    void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }
    // A thin bar along the right (vertical) and bottom (horizontal) edge while the view scrolls.
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return scrollBarEnabled_; }
    void setScrollBarColor(Color3B color);

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    // --- Moving by code -------------------------------------------------------------------------------
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(Vec2 percent);
    // Clamped to the allowed positions.
    void jumpToInnerContainerPosition(Vec2 position);
    // Over `seconds`; `attenuated` slows down towards the end, otherwise the speed is constant.
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToLeft(float seconds, bool attenuated = true);
    void scrollToRight(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);
    void scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated = true);
    void scrollToInnerContainerPosition(Vec2 position, float seconds, bool attenuated = true);
    float getScrolledPercentVertical() const;
    float getScrolledPercentHorizontal() const;
    // Stops a glide, spring back or timed scroll where the container is.
    void stopAutoScroll();
    // Stops everything, a drag in progress included.
    void stopScroll();

    // A drag is moving the container.
    bool isScrolling() const { return dragging_; }
    // A glide, spring back or timed scroll is running.
    bool isAutoScrolling() const { return autoScroll_.active || inertia_.active; }

    // Moves the container by `delta`; `reachedBoundary` reports arriving at an edge. Drags, glides and
    // scrolls by code all move it through here, so subclasses can follow every move.
    virtual void moveInnerContainer(Vec2 delta, bool reachedBoundary);

    // A touch event of `sender` (this view or a widget inside it) that the view follows.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    void setContentSize(Size size) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

protected:
    ScrollView();
    ~ScrollView() override;
    bool init() override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    bool isClippingChildren() const override { return clippingEnabled_; }

    // After a drag ends, with the release velocity in points per second along the scroll directions:
    // glide, spring back or rest. Page views snap to a page instead.
    virtual void onDragReleased(Vec2 velocity);
    // The container came to rest after a glide, spring back or timed scroll.
    virtual void onAutoScrollEnded() {}
    void startAutoScroll(Vec2 target, float seconds, bool attenuated);
    // Springs back when the container lies past an edge; false when it is inside.
    bool startBounceBackIfNeeded();
    void dispatchEvent(EventType type);
    // How far the container lies past its edges (positive: past the right or top end).
    Vec2 outOfBoundary(Vec2 position) const;

private:
    struct Sample {
        Vec2 delta;
        int64_t nanos = 0;     // when the move arrived
        int64_t spanNanos = 0; // since the move before it
    };
    struct AutoScroll {
        bool active = false;
        bool attenuated = true;
        Vec2 start;
        Vec2 target;
        float duration = 0.f;
        float elapsed = 0.f;
    };
    struct Inertia {
        bool active = false;
        Vec2 velocity;
    };

    Vec2 restrictToDirection(Vec2 v) const;
    bool startsScroll(Vec2 totalMove) const;
    void beginDrag(Touch* touch, Widget* sender);
    void dragBy(Vec2 delta);
    void endTracking(const Touch* touch, bool released);
    void recordMove(Touch* touch, Vec2 delta);
    Vec2 releaseVelocity(int64_t nowNanos) const;
    void stepInertia(float dt);
    void stepAutoScroll(float dt);
    void fireBoundaryEvents(Vec2 before, Vec2 after);
    void updateScrollBars();
    void showScrollBars();
    void keepContainerInside();

    RefPtr<Node> container_;
    Direction direction_ = Direction::kVertical;
    bool bounceEnabled_ = false;
    bool inertiaEnabled_ = true;
    bool clippingEnabled_ = true;
    bool scrollBarEnabled_ = false;
    RefPtr<LayerColor> verticalBar_;
    RefPtr<LayerColor> horizontalBar_;
    float scrollBarIdle_ = 0.f;
    EventCallback eventCallback_;

    // The touch being followed (compared, never dereferenced after it ends).
    const Touch* tracked_ = nullptr;
    RefPtr<Widget> trackedSender_;
    Vec2 trackStart_;
    bool dragging_ = false;
    std::array<Sample, 8> samples_{};
    size_t sampleCount_ = 0;
    size_t nextSample_ = 0;
    int64_t lastMoveNanos_ = 0;
    AutoScroll autoScroll_;
    Inertia inertia_;
};

} // namespace eng
