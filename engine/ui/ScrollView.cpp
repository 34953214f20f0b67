/*
 * Moves a container node behind the view's bounds by drag, glide, timed scroll or jump. y grows
 * upwards and the container rests between getMinContainerPosition and zero: y at the minimum shows
 * the top of the content, y at zero the bottom. Touches enter through interceptTouchEvent, become
 * a drag once startsScroll agrees, and move the container through dragBy and moveInnerContainer.
 * endTracking then passes the release speed to onDragReleased, which starts a bounce or a glide,
 * and update advances it frame by frame. Nested views settle who scrolls through a shared list of
 * claimed touches.
 */
#include "engine/ui/ScrollView.h"

#include "engine/nodes/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Glide: speed decays by e^(-k t); past an edge it dies much faster so the spring back follows soon.
constexpr float kInertiaDecay = 3.5f;
// In a tenth of a second speed falls to about 70% inside the bounds and to about 9% outside them.
constexpr float kInertiaDecayOutside = 24.f;
// Below this speed (points per second) a glide ends.
constexpr float kInertiaStopSpeed = 15.f;
// Releases slower than this do not glide.
constexpr float kFlingMinSpeed = 60.f;
// Only the movement of the last moments before the release counts for its speed.
constexpr int64_t kVelocityWindowNanos = 100'000'000;
// A drag past an edge moves the container by this fraction of the finger's movement.
constexpr float kOutsideDragFactor = 0.5f;
// Absorbs float rounding, so a container resting a hair off its edge still counts as being at it.
constexpr float kEdgeEpsilon = 0.01f;
constexpr float kScrollBarWidth = 6.f;
constexpr float kScrollBarMargin = 4.f;
constexpr float kScrollBarFadeDelay = 0.6f;
constexpr float kScrollBarFadeTime = 0.3f;

// Which scroll view turned a touch into its scroll; the others that follow the touch let it go. Entries
// are compared, never dereferenced, and removed when the touch ends or the view leaves.
std::vector<std::pair<const Touch*, const ScrollView*>>& touchOwners() {
    // One list for all scroll views, built on first use.
    static std::vector<std::pair<const Touch*, const ScrollView*>> owners;
    return owners;
}

const ScrollView* ownerOf(const Touch* touch) {
    for (auto& [t, view] : touchOwners())
        if (t == touch)
            return view;
    return nullptr;
}

// Starts fast and slows towards the end: halfway through the time, 87.5% of the way is done.
float easeOutCubic(float t) {
    float u = 1.f - t;
    return 1.f - u * u * u;
}

} // namespace

ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Returns null when initialisation fails, like the overload it builds on.
ScrollView* ScrollView::create(Size size, Direction direction) {
    ScrollView* view = create();
    if (view) {
        view->setDirection(direction);
        view->setContentSize(size);
    }
    return view;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView() {
    // A view created later could get the same address and would then seem to own a touch it never
    // claimed.
    std::erase_if(touchOwners(), [this](const auto& entry) { return entry.second == this; });
}

bool ScrollView::init() {
    if (!Widget::init())
        return false;
    setAnchorPoint({0.f, 0.f});
    container_ = Node::create();
    // With the anchor at the lower left corner, the container's position is that corner in view
    // coordinates. All the boundary arithmetic relies on this.
    container_->setAnchorPoint({0.f, 0.f});
    addChild(container_.get());
    setTouchEnabled(true);
    // The view hears touches on widgets inside it through their hand-on, so it need not take them away
    // from what lies behind; it swallows those it claims itself.
    setSwallowTouches(true);
    return true;
}

void ScrollView::onEnter() {
    Widget::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit() {
    // The end of this touch may not reach a view that has left, so tracking is closed here. A
    // glide or timed scroll keeps its state and goes on if the view is entered again.
    if (tracked_)
        endTracking(tracked_, false);
    unscheduleUpdate();
    Widget::onExit();
}

void ScrollView::setDirection(Direction direction) {
    if (direction == direction_)
        return;
    direction_ = direction;
    updateScrollBars();
}

// --- Geometry ---------------------------------------------------------------------------------------------

void ScrollView::setContentSize(Size size) {
    Widget::setContentSize(size);
    // The size may be set before init has made the container.
    if (!container_)
        return;
    Size inner = container_->getContentSize();
    // Passing the container's own size again makes it grow to at least the new view size and
    // brings its position back into the new bounds.
    setInnerContainerSize(inner);
}

// The container is never smaller than the view. Example: in a 300-high view showing the top of 500
// points (y = -200), growing to 800 moves y to -500, which is the new minimum, so the top stays in
// sight.
void ScrollView::setInnerContainerSize(Size size) {
    Size view = getContentSize();
    size.width = std::max(size.width, view.width);
    size.height = std::max(size.height, view.height);
    Size old = container_->getContentSize();
    Vec2 position = container_->getPosition();
    // Keep the gap between the container's top and the view's top.
    position.y -= size.height - old.height;
    // The size has to be set before clamping, since the bounds are computed from it.
    container_->setContentSize(size);
    Vec2 clamped = clampContainerPosition(position);
    container_->setPosition(clamped);
    updateScrollBars();
    dispatchEvent(EventType::kContainerMoved);
}

Size ScrollView::getInnerContainerSize() const {
    return container_->getContentSize();
}

// Does not clamp, so the container can be put past an edge. Listeners hear a container move, but
// no scrolling or boundary event.
void ScrollView::setInnerContainerPosition(Vec2 position) {
    if (position == container_->getPosition())
        return;
    container_->setPosition(position);
    updateScrollBars();
    dispatchEvent(EventType::kContainerMoved);
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return container_->getPosition();
}

// A 300-point view of 1000 points of content gives -700 on that axis. The cap at zero covers
// content that does not exceed the view.
Vec2 ScrollView::getMinContainerPosition() const {
    Size view = getContentSize(), inner = container_->getContentSize();
    return {std::min(0.f, view.width - inner.width), std::min(0.f, view.height - inner.height)};
}

Vec2 ScrollView::clampContainerPosition(Vec2 position) const {
    Vec2 low = getMinContainerPosition();
    return {std::clamp(position.x, low.x, 0.f), std::clamp(position.y, low.y, 0.f)};
}

// The signed distance past the edges, zero inside. Positive x means pulled right of the left edge;
// negative y means pulled below the top edge.
Vec2 ScrollView::outOfBoundary(Vec2 position) const {
    return position - clampContainerPosition(position);
}

void ScrollView::keepContainerInside() {
    Vec2 position = container_->getPosition();
    Vec2 clamped = clampContainerPosition(position);
    if (clamped != position)
        setInnerContainerPosition(clamped);
}

Vec2 ScrollView::restrictToDirection(Vec2 v) const {
    return {scrollsHorizontally() ? v.x : 0.f, scrollsVertically() ? v.y : 0.f};
}

// --- Moving -----------------------------------------------------------------------------------------------

void ScrollView::moveInnerContainer(Vec2 delta, bool reachedBoundary) {
    Vec2 before = container_->getPosition();
    Vec2 after = before + delta;
    if (after == before)
        return;
    container_->setPosition(after);
    updateScrollBars();
    showScrollBars();
    dispatchEvent(EventType::kScrolling);
    dispatchEvent(EventType::kContainerMoved);
    if (reachedBoundary)
        fireBoundaryEvents(before, after);
}

void ScrollView::fireBoundaryEvents(Vec2 before, Vec2 after) {
    Vec2 low = getMinContainerPosition();
    // At the edge now and not before, or moved across it.
    auto arrived = [](float from, float to, float edge, bool) {
        bool atEdge = std::abs(to - edge) <= kEdgeEpsilon, wasAtEdge = std::abs(from - edge) <= kEdgeEpsilon;
        // The product is negative when the two points lie on opposite sides of the edge: from 5 to
        // -3 across 0 gives -15. This catches a fast step that jumps over the edge without landing
        // on it.
        return (atEdge && !wasAtEdge) || (from - edge) * (to - edge) < 0.f;
    };
    if (scrollsVertically()) {
        if (arrived(before.y, after.y, low.y, true))
            dispatchEvent(EventType::kScrollToTop);
        if (arrived(before.y, after.y, 0.f, false))
            dispatchEvent(EventType::kScrollToBottom);
    }
    if (scrollsHorizontally()) {
        if (arrived(before.x, after.x, 0.f, false))
            dispatchEvent(EventType::kScrollToLeft);
        if (arrived(before.x, after.x, low.x, true))
            dispatchEvent(EventType::kScrollToRight);
    }
}

void ScrollView::dispatchEvent(EventType type) {
    if (eventCallback_) {
        // The callback may drop the last other reference to the view; this one keeps it alive
        // until the call returns.
        RefPtr<ScrollView> keep = this;
        eventCallback_(this, type);
    }
}

// Stops a running glide or timed scroll even if the target is where the container already is.
// Unlike a timed scroll of zero seconds, it sends no scrolling or end event.
void ScrollView::jumpToInnerContainerPosition(Vec2 position) {
    stopAutoScroll();
    Vec2 target = clampContainerPosition(position);
    Vec2 current = container_->getPosition();
    if (target == current)
        return;
    setInnerContainerPosition(target);
    fireBoundaryEvents(current, target);
}

void ScrollView::jumpToTop() {
    jumpToInnerContainerPosition({container_->getPositionX(), getMinContainerPosition().y});
}

void ScrollView::jumpToBottom() {
    jumpToInnerContainerPosition({container_->getPositionX(), 0.f});
}

void ScrollView::jumpToLeft() {
    jumpToInnerContainerPosition({0.f, container_->getPositionY()});
}

void ScrollView::jumpToRight() {
    jumpToInnerContainerPosition({getMinContainerPosition().x, container_->getPositionY()});
}

void ScrollView::jumpToTopLeft() {
    jumpToInnerContainerPosition({0.f, getMinContainerPosition().y});
}

// Percent counts from the top while y counts from the bottom, hence the inversion. With a minimum
// of -700, 25 percent gives -525. Values outside 0 to 100 end at the nearest edge through the
// clamp.
void ScrollView::jumpToPercentVertical(float percent) {
    float low = getMinContainerPosition().y;
    jumpToInnerContainerPosition({container_->getPositionX(), low * (1.f - percent / 100.f)});
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    float low = getMinContainerPosition().x;
    jumpToInnerContainerPosition({low * percent / 100.f, container_->getPositionY()});
}

void ScrollView::jumpToPercentBothDirection(Vec2 percent) {
    Vec2 low = getMinContainerPosition();
    jumpToInnerContainerPosition({low.x * percent.x / 100.f, low.y * (1.f - percent.y / 100.f)});
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    scrollToInnerContainerPosition({container_->getPositionX(), getMinContainerPosition().y}, seconds,
                                   attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    scrollToInnerContainerPosition({container_->getPositionX(), 0.f}, seconds, attenuated);
}

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    scrollToInnerContainerPosition({0.f, container_->getPositionY()}, seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    scrollToInnerContainerPosition({getMinContainerPosition().x, container_->getPositionY()}, seconds,
                                   attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    float low = getMinContainerPosition().y;
    scrollToInnerContainerPosition({container_->getPositionX(), low * (1.f - percent / 100.f)}, seconds,
                                   attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    float low = getMinContainerPosition().x;
    scrollToInnerContainerPosition({low * percent / 100.f, container_->getPositionY()}, seconds, attenuated);
}

void ScrollView::scrollToPercentBothDirection(Vec2 percent, float seconds, bool attenuated) {
    Vec2 low = getMinContainerPosition();
    scrollToInnerContainerPosition({low.x * percent.x / 100.f, low.y * (1.f - percent.y / 100.f)}, seconds,
                                   attenuated);
}

void ScrollView::scrollToInnerContainerPosition(Vec2 position, float seconds, bool attenuated) {
    startAutoScroll(clampContainerPosition(position), seconds, attenuated);
}

float ScrollView::getScrolledPercentVertical() const {
    float low = getMinContainerPosition().y;
    // Without room to scroll the minimum is zero and the division would fail, so the answer is 0.
    // With a minimum of -700, y = -175 gives 75 percent.
    return low >= 0.f ? 0.f : (1.f - container_->getPositionY() / low) * 100.f;
}

float ScrollView::getScrolledPercentHorizontal() const {
    float low = getMinContainerPosition().x;
    return low >= 0.f ? 0.f : container_->getPositionX() / low * 100.f;
}

// Takes the target as it is; public scrolls clamp theirs first. Ends any glide, because update
// would step the glide and leave the scroll waiting.
void ScrollView::startAutoScroll(Vec2 target, float seconds, bool attenuated) {
    inertia_.active = false;
    if (seconds <= 0.f) {
        autoScroll_.active = false;
        Vec2 current = container_->getPosition();
        // Without a duration the move happens within the call, and the end hook and event still
        // follow, so listeners can wait for the end in either case.
        moveInnerContainer(target - current, true);
        onAutoScrollEnded();
        dispatchEvent(EventType::kAutoscrollEnded);
        return;
    }
    autoScroll_ = {true, attenuated, container_->getPosition(), target, seconds, 0.f};
}

void ScrollView::stopAutoScroll() {
    autoScroll_.active = false;
    inertia_.active = false;
}

// Also lets go of the finger. Ending the tracking runs onDragReleased, so a container held past an
// edge can still start its way back.
void ScrollView::stopScroll() {
    stopAutoScroll();
    if (tracked_)
        endTracking(tracked_, false);
}

// Returns true when a bounce was started; the caller then leaves the end notice to that scroll.
// Announces each edge passed, so a corner gives two events.
bool ScrollView::startBounceBackIfNeeded() {
    if (!bounceEnabled_)
        return false;
    Vec2 position = container_->getPosition();
    Vec2 out = outOfBoundary(position);
    if (out == Vec2())
        return false;
    if (out.y < 0.f)
        dispatchEvent(EventType::kBounceTop);
    if (out.y > 0.f)
        dispatchEvent(EventType::kBounceBottom);
    if (out.x > 0.f)
        dispatchEvent(EventType::kBounceLeft);
    if (out.x < 0.f)
        dispatchEvent(EventType::kBounceRight);
    // Subtracting the overshoot gives the nearest position inside: at y = 40 with 0 as the limit,
    // the target is 0.
    startAutoScroll(position - out, kBounceBackDuration, true);
    return true;
}

void ScrollView::update(float dt) {
    if (inertia_.active)
        stepInertia(dt);
    else if (autoScroll_.active)
        stepAutoScroll(dt);
    // Idle time counts up while nothing moves the container, and stops once the bars have faded
    // out. They hold for 0.6 seconds and fade over 0.3, so at 0.75 seconds the opacity is half of
    // 160, that is 80.
    if (scrollBarEnabled_ && !dragging_ && !isAutoScrolling() &&
        scrollBarIdle_ < kScrollBarFadeDelay + kScrollBarFadeTime) {
        scrollBarIdle_ += dt;
        float fade = std::clamp((scrollBarIdle_ - kScrollBarFadeDelay) / kScrollBarFadeTime, 0.f, 1.f);
        auto opacity = uint8_t(std::lround(160.f * (1.f - fade)));
        if (verticalBar_)
            verticalBar_->setOpacity(opacity);
        if (horizontalBar_)
            horizontalBar_->setOpacity(opacity);
    }
}

void ScrollView::stepInertia(float dt) {
    Vec2 position = container_->getPosition();
    Vec2 out = outOfBoundary(position);
    Vec2& v = inertia_.velocity;
    // Each axis decays on its own: faster while past its edge.
    v.x *= std::exp(-(out.x != 0.f ? kInertiaDecayOutside : kInertiaDecay) * dt);
    // An exponential of the frame time makes the decay the same at any frame rate.
    v.y *= std::exp(-(out.y != 0.f ? kInertiaDecayOutside : kInertiaDecay) * dt);
    Vec2 next = position + v * dt;
    // Without bouncing, an axis that meets its edge stops there, while the other goes on gliding.
    if (!bounceEnabled_) {
        Vec2 clamped = clampContainerPosition(next);
        if (clamped.x != next.x)
            v.x = 0.f;
        if (clamped.y != next.y)
            v.y = 0.f;
        next = clamped;
    }
    moveInnerContainer(next - position, true);
    if (v.length() < kInertiaStopSpeed) {
        inertia_.active = false;
        // A glide that ends past an edge turns into a bounce, and the end is reported when that
        // bounce arrives, so listeners hear one end for the whole movement.
        if (!startBounceBackIfNeeded()) {
            onAutoScrollEnded();
            dispatchEvent(EventType::kAutoscrollEnded);
        }
    }
}

void ScrollView::stepAutoScroll(float dt) {
    autoScroll_.elapsed += dt;
    float t = std::min(1.f, autoScroll_.elapsed / autoScroll_.duration);
    float k = autoScroll_.attenuated ? easeOutCubic(t) : t;
    // The last step uses the target itself, so interpolation error cannot leave the container
    // slightly off.
    Vec2 next = t >= 1.f ? autoScroll_.target : autoScroll_.start.lerp(autoScroll_.target, k);
    moveInnerContainer(next - container_->getPosition(), true);
    if (t >= 1.f) {
        // Cleared before the hook and the event, so either of them can start the next scroll
        // without having it switched off here.
        autoScroll_.active = false;
        onAutoScrollEnded();
        dispatchEvent(EventType::kAutoscrollEnded);
    }
}

// --- Touches ----------------------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch) {
    // A touch on a widget inside may already have reached this view through the hand-on. Refusing
    // it here keeps the same touch from being handled twice.
    if (!isEnabled() || tracked_ == touch || !hitTest(touch->getLocation()))
        return false;
    interceptTouchEvent(TouchEventType::kBegan, this, touch);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    interceptTouchEvent(TouchEventType::kMoved, this, touch);
}

void ScrollView::onTouchEnded(Touch* touch) {
    interceptTouchEvent(TouchEventType::kEnded, this, touch);
}

void ScrollView::onTouchCancelled(Touch* touch) {
    interceptTouchEvent(TouchEventType::kCanceled, this, touch);
}

// Handles touches on the view itself and those handed on by widgets inside it. The innermost
// scroll view hears each event first and so has the first chance to claim the touch; its scroll
// parent follows at the end.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    // Listeners called below may release the view, and its members are still needed to reach the
    // parent.
    RefPtr<ScrollView> keep = this;
    switch (type) {
    case TouchEventType::kBegan:
        if (!tracked_ && isEnabled() && direction_ != Direction::kNone)
            beginDrag(touch, sender);
        break;
    case TouchEventType::kMoved:
        if (tracked_ != touch)
            break;
        if (const ScrollView* owner = ownerOf(touch); owner && owner != this) {
            // Another view took the touch over.
            endTracking(touch, false);
            break;
        }
        if (!dragging_) {
            // Measured in the view's own space from where the touch began, so slow movement adds
            // up until it passes the threshold.
            Vec2 total = convertToNodeSpace(touch->getLocation()) - trackStart_;
            if (!startsScroll(total))
                break;
            dragging_ = true;
            touchOwners().emplace_back(touch, this);
            dispatchEvent(EventType::kScrollingBegan);
            // The widget that was pressed loses the touch, so a scroll that began on a button does
            // not also press it.
            if (trackedSender_ && trackedSender_.get() != this)
                trackedSender_->cancelTouch(touch);
            // The whole distance since the touch began is applied, threshold included, so the
            // content catches up with the finger. Its time span also runs from the beginning,
            // which keeps the measured speed true.
            dragBy(restrictToDirection(total));
            recordMove(touch, restrictToDirection(total));
        } else {
            Vec2 delta = restrictToDirection(convertToNodeSpace(touch->getLocation()) -
                                             convertToNodeSpace(touch->getPreviousLocation()));
            dragBy(delta);
            recordMove(touch, delta);
        }
        break;
    case TouchEventType::kEnded:
    case TouchEventType::kCanceled:
        if (tracked_ != touch)
            break;
        if (type == TouchEventType::kEnded && dragging_ && ownerOf(touch) == this) {
            // The release point may lie beyond the last move.
            Vec2 delta = restrictToDirection(convertToNodeSpace(touch->getLocation()) -
                                             convertToNodeSpace(touch->getPreviousLocation()));
            if (delta != Vec2()) {
                dragBy(delta);
                recordMove(touch, delta);
            }
        }
        endTracking(touch, type == TouchEventType::kEnded);
        break;
    }
    if (isPropagateTouchEvents())
        if (ScrollView* parent = getScrollParent())
            parent->interceptTouchEvent(type, sender, touch);
}

// An exact diagonal goes to the vertical view and not to the horizontal one, so of two nested
// views with crossed directions just one claims a given movement.
bool ScrollView::startsScroll(Vec2 total) const {
    float ax = std::abs(total.x), ay = std::abs(total.y);
    switch (direction_) {
    case Direction::kVertical:
        return ay > kScrollThreshold && ay >= ax;
    case Direction::kHorizontal:
        return ax > kScrollThreshold && ax > ay;
    case Direction::kBoth:
        return total.length() > kScrollThreshold;
    case Direction::kNone:
        return false;
    }
    return false;
}

void ScrollView::beginDrag(Touch* touch, Widget* sender) {
    // Read before the stop below, which clears it.
    bool wasGliding = isAutoScrolling();
    stopAutoScroll();
    tracked_ = touch;
    trackedSender_ = sender;
    trackStart_ = convertToNodeSpace(touch->getLocation());
    dragging_ = false;
    sampleCount_ = nextSample_ = 0;
    // The first recorded movement takes its time span from here.
    lastMoveNanos_ = touch->getTimestamp();
    if (wasGliding && !ownerOf(touch)) {
        // A touch that catches a gliding container holds it; it never counts as a tap on what lies under.
        dragging_ = true;
        touchOwners().emplace_back(touch, this);
        dispatchEvent(EventType::kScrollingBegan);
        if (sender != this)
            sender->cancelTouch(touch);
    }
}

// Turns finger movement into container movement, damping each axis by itself.
void ScrollView::dragBy(Vec2 delta) {
    Vec2 position = container_->getPosition();
    Vec2 next = position + delta;
    if (!bounceEnabled_) {
        moveInnerContainer(clampContainerPosition(next) - position, true);
        return;
    }
    // Past an edge the container follows the finger at half speed; movement back inside is not damped.
    Vec2 outBefore = outOfBoundary(position), outAfter = outOfBoundary(next);
    auto damp = [](float from, float d, float before, float after) {
        if (before != 0.f && (d > 0.f) == (before > 0.f))
            return from + d * kOutsideDragFactor;
        // A step that crosses the edge is damped just for the part beyond it. From -4, a step of
        // 10 would reach 6; the 6 outside become 3, so the container ends at 3.
        if (before == 0.f && after != 0.f)
            return from + d - after + after * kOutsideDragFactor;
        return from + d;
    };
    next.x = damp(position.x, delta.x, outBefore.x, outAfter.x);
    next.y = damp(position.y, delta.y, outBefore.y, outAfter.y);
    moveInnerContainer(next - position, true);
}

// Writes into a ring, so a long drag keeps the latest samples and overwrites the oldest. The span
// since the previous move is stored because speed needs time as well as distance; a timestamp that
// runs backwards counts as zero.
void ScrollView::recordMove(Touch* touch, Vec2 delta) {
    Sample& s = samples_[nextSample_];
    s.delta = delta;
    s.nanos = touch->getTimestamp();
    s.spanNanos = std::max<int64_t>(0, touch->getTimestamp() - lastMoveNanos_);
    lastMoveNanos_ = touch->getTimestamp();
    nextSample_ = (nextSample_ + 1) % samples_.size();
    sampleCount_ = std::min(sampleCount_ + 1, samples_.size());
}

// Total distance over total time of the recent samples, so one uneven event weighs little and the
// ring's order does not matter. Three moves of 10 points, each taking 16 ms, give 30 / 0.048 = 625
// points per second.
Vec2 ScrollView::releaseVelocity(int64_t nowNanos) const {
    Vec2 distance;
    int64_t span = 0;
    for (size_t i = 0; i < sampleCount_; ++i) {
        const Sample& s = samples_[i];
        if (nowNanos - s.nanos > kVelocityWindowNanos)
            continue;
        distance += s.delta;
        span += s.spanNanos;
    }
    // A finger that rested before letting go leaves no recent moves: no glide.
    if (span <= 0)
        return {};
    return distance / float(double(span) / 1e9);
}

void ScrollView::endTracking(const Touch* touch, bool released) {
    bool wasDragging = dragging_;
    // Worked out before the drag state is cleared. A touch that was cancelled or never became a
    // scroll gives zero speed.
    Vec2 velocity = wasDragging && released ? releaseVelocity(touch->getTimestamp()) : Vec2();
    tracked_ = nullptr;
    trackedSender_ = nullptr;
    dragging_ = false;
    std::erase_if(touchOwners(), [touch](const auto& entry) { return entry.first == touch; });
    // The state is already reset here, so a listener sees a view that is no longer dragging. The
    // event comes before any bounce the release starts.
    if (wasDragging)
        dispatchEvent(EventType::kScrollingEnded);
    // Also called when no drag took place, so subclasses must expect a zero speed.
    onDragReleased(velocity);
}

void ScrollView::onDragReleased(Vec2 velocity) {
    // A release past an edge bounces back whatever its speed; the fling is dropped.
    if (startBounceBackIfNeeded())
        return;
    if (inertiaEnabled_ && velocity.length() >= kFlingMinSpeed) {
        inertia_ = {true, restrictToDirection(velocity)};
        return;
    }
}

// --- Drawing ----------------------------------------------------------------------------------------------

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!isVisible())
        return;
    // Without clipping, content outside the bounds is drawn too.
    if (!clippingEnabled_) {
        Widget::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    visitClippedToBounds(renderer, parentToWorld, parentFlags);
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    if (enabled == scrollBarEnabled_)
        return;
    scrollBarEnabled_ = enabled;
    // The bars are made on first use and later just hidden or shown. They are children of the view
    // and not of the container, so they stay in place while the content moves.
    if (enabled && !verticalBar_) {
        verticalBar_ = LayerColor::create(Color4B(80, 80, 80, 255));
        horizontalBar_ = LayerColor::create(Color4B(80, 80, 80, 255));
        for (LayerColor* bar : {verticalBar_.get(), horizontalBar_.get()}) {
            bar->setOpacity(0);
            addChild(bar, 1000);
        }
    }
    if (verticalBar_) {
        verticalBar_->setVisible(enabled);
        horizontalBar_->setVisible(enabled);
    }
    // Counts as fully faded, so the bars stay invisible until the first movement shows them.
    scrollBarIdle_ = kScrollBarFadeDelay + kScrollBarFadeTime;
    updateScrollBars();
}

void ScrollView::setScrollBarColor(Color3B color) {
    // The bars may not exist yet, so setting a colour also turns them on.
    setScrollBarEnabled(true);
    verticalBar_->setColor(color);
    horizontalBar_->setColor(color);
}

void ScrollView::showScrollBars() {
    if (!scrollBarEnabled_)
        return;
    // Restarts the hold and fade that update runs.
    scrollBarIdle_ = 0.f;
    verticalBar_->setOpacity(160);
    horizontalBar_->setOpacity(160);
}

void ScrollView::updateScrollBars() {
    if (!scrollBarEnabled_ || !verticalBar_)
        return;
    Size view = getContentSize(), inner = container_->getContentSize();
    Vec2 position = container_->getPosition();
    // The bar's length is the shown fraction of the content, shortened while pulled past an edge.
    auto place = [&](float viewLength, float innerLength, float offset, float& start, float& length) {
        float track = viewLength - 2 * kScrollBarMargin;
        // In a 300-point view of 1000 points of content the track is 292 and the bar 87.6 long.
        // The floor of twice the bar's width keeps it visible for very long content.
        length = std::max(2 * kScrollBarWidth, track * viewLength / innerLength);
        float range = innerLength - viewLength;
        // The clamp keeps the bar on its track while the container is past an edge, and equal
        // lengths do not divide by zero.
        float fraction = range > 0.f ? std::clamp(offset / range, 0.f, 1.f) : 0.f;
        start = kScrollBarMargin + (track - length) * fraction;
    };
    float start = 0.f, length = 0.f;
    bool vertical = scrollsVertically() && inner.height > view.height;
    verticalBar_->setVisible(vertical);
    if (vertical) {
        // Offset from the top: 0 when the container's top is at the view's top.
        place(view.height, inner.height, -position.y, start, length);
        verticalBar_->setContentSize(Size(kScrollBarWidth, length));
        verticalBar_->setPosition(view.width - kScrollBarMargin - kScrollBarWidth,
                                  view.height - start - length);
    }
    bool horizontal = scrollsHorizontally() && inner.width > view.width;
    horizontalBar_->setVisible(horizontal);
    if (horizontal) {
        // x runs from 0 at the left edge down to its minimum at the right, so its negative is the
        // distance scrolled.
        place(view.width, inner.width, -position.x, start, length);
        horizontalBar_->setContentSize(Size(length, kScrollBarWidth));
        horizontalBar_->setPosition(start, kScrollBarMargin);
    }
}

} // namespace eng
