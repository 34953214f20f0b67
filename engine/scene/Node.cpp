/*
 * Keeps a tree of nodes with their order, transforms, colours and running state, and hands timers
 * and actions to the director's scheduler and action manager. Setters mostly store a value and
 * mark the cached transform dirty or push opacity and colour down the subtree, while a visit sorts
 * the children, builds the world matrix and draws. Entering and leaving the running scene spreads
 * from parent to children and resumes or pauses each node's timers and actions. The running flag
 * ties these together: it decides whether an added child enters at once and whether a new timer or
 * action starts paused.
 */
#include "engine/scene/Node.h"

#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {

// One counter serves the whole program, so a later number means a later addition or reorder,
// whichever parent is involved. No two siblings share a number.
unsigned long long nextOrderOfArrival = 1;

Scheduler& scheduler() {
    return *Director::getInstance()->getScheduler();
}
ActionManager& actionManager() {
    return *Director::getInstance()->getActionManager();
}

} // namespace

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        // Gives up the reference held since construction, as the node never reaches the caller.
        node->release();
        return nullptr;
    }
    // The caller gets no reference of its own: the node has to be added to a parent or retained to
    // outlive the autorelease pool.
    node->autorelease();
    return node;
}

Node::Node() = default;

// Children can outlive this node when something else holds a reference to them, so their raw
// parent pointers are cleared. The scheduler, action manager and dispatcher know this node by its
// address, which must not stay registered after it is gone.
Node::~Node() {
    for (auto& child : children_)
        child->parent_ = nullptr;
    Director* director = Director::getInstance();
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

bool Node::init() {
    return true;
}

// --- Hierarchy ------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The null test lets a null child reach the assertion in the overload below instead of being
    // dereferenced here.
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild needs a child");
    assert(!child->parent_ && "the child already has a parent");
    assert(child != this && "a node cannot be its own child");
    insertChild(child, localZOrder);
    // Under a running parent the child enters right away. Otherwise it waits for this node's own
    // onEnter, which passes the call on. The transition callback follows only if this node has
    // already had its own.
    if (running_) {
        child->onEnter();
        if (transitionFinished_)
            child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild needs a child");
    // Set before the child is added, so that its onEnter already sees the tag.
    child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    assert(child && "addChild needs a child");
    child->setName(name);
    addChild(child, localZOrder);
}

// Links the child without running any life cycle callback. The parent pointer has to be set before
// the last two calls, because they read the opacity and colour to pass down through it.
void Node::insertChild(Node* child, int localZOrder) {
    children_.emplace_back(child);
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    // The child's local matrix is the same, but its world matrix now depends on a new parent, so
    // the next visit must report a change.
    child->markTransformDirty();
    childrenOrderDirty_ = true;
    child->updateDisplayedOpacity(child->parentDisplayedOpacity());
    child->updateDisplayedColor(child->parentDisplayedColor());
}

void Node::detachChild(size_t index, bool cleanup) {
    // Holds a reference for the whole call, since erasing the entry below may drop the last other
    // one.
    RefPtr<Node> child = children_[index];
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, timers and actions stay registered, paused by onExit, and go on when the
    // node enters again.
    if (cleanup)
        child->cleanup();
    // The exit callbacks may have rearranged the children.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        children_.erase(it);
    child->parent_ = nullptr;
    // 255 and white are the neutral factors, so the detached subtree goes back to showing its own
    // values.
    child->updateDisplayedOpacity(255);
    child->updateDisplayedColor(Color3B::kWhite);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child)
        return;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, cleanup);
            return;
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Taking the last child avoids shifting the others, and the size is read again each round
    // because exit callbacks may change the list.
    while (!children_.empty())
        detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so a caller without its own must not use the node
    // after this call.
    if (parent_)
        parent_->removeChild(this, cleanup);
}

// Looks at direct children only. With duplicate tags the winner depends on the current order of
// the list, which sorting can change.
Node* Node::getChildByTag(int tag) const {
    for (auto& child : children_)
        if (child->tag_ == tag)
            return child.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (auto& child : children_)
        if (child->name_ == name)
            return child.get();
    return nullptr;
}

Node* Node::getRoot() {
    Node* node = this;
    while (node->parent_)
        node = node->parent_;
    return node;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_)
        return;
    localZOrder_ = z;
    // A new number puts the node after siblings that already have this z. Setting the z it already
    // has returns above and leaves its place alone, whereas reorderChild moves the child to the
    // end of its z group even then.
    orderOfArrival_ = nextOrderOfArrival++;
    if (parent_)
        parent_->childrenOrderDirty_ = true;
}

void Node::reorderChild(Node* child, int localZOrder) {
    assert(child && child->parent_ == this && "reorderChild needs a child of this node");
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    childrenOrderDirty_ = true;
}

void Node::sortAllChildren() {
    if (!childrenOrderDirty_)
        return;
    // std::sort does not keep equal elements in order, so the arrival number settles ties.
    // Children with (z, arrival) of (1, 4), (0, 7) and (0, 5) end up as (0, 5), (0, 7), (1, 4).
    std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
        if (a->localZOrder_ != b->localZOrder_)
            return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenOrderDirty_ = false;
}

// --- Geometry -------------------------------------------------------------------------------------------

void Node::markTransformDirty() {
    // Two flags, because they are cleared at different times: the first when the matrix is
    // rebuilt, which any getter may cause between frames, the second only by a visit. With a
    // single flag, such a getter call would hide the change from drawing.
    transformDirty_ = true;
    transformUpdated_ = true;
}

void Node::setPosition(Vec2 position) {
    if (position == position_)
        return;
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
    if (anchor == anchorPoint_)
        return;
    anchorPoint_ = anchor;
    // Derived from both anchor and content size, so both setters recompute it. An anchor of (0.5,
    // 1) on a 100 by 50 node gives (50, 50).
    anchorPointInPoints_ = {contentSize_.width * anchor.x, contentSize_.height * anchor.y};
    markTransformDirty();
}

void Node::setContentSize(Size size) {
    if (size == contentSize_)
        return;
    contentSize_ = size;
    anchorPointInPoints_ = {size.width * anchorPoint_.x, size.height * anchorPoint_.y};
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_)
        return;
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_)
        return;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    if (degrees == rotation_)
        return;
    rotation_ = degrees;
    markTransformDirty();
}

// --- Appearance -----------------------------------------------------------------------------------------

void Node::setVisible(bool visible) {
    visible_ = visible;
}

uint8_t Node::parentDisplayedOpacity() const {
    return parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255;
}

Color3B Node::parentDisplayedColor() const {
    return parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::kWhite;
}

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    // Goes through the virtual method so that subclasses refresh and cascading children follow.
    updateDisplayedOpacity(parentDisplayedOpacity());
}

void Node::setColor(Color3B color) {
    color_ = color;
    updateDisplayedColor(parentDisplayedColor());
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Adding 127 rounds the quotient to the nearest value: 200 under a parent at 200 gives 40127 /
    // 255 = 157, where plain division would give 156. A factor of 255 leaves the other one
    // unchanged.
    displayedOpacity_ = uint8_t((unsigned(opacity_) * parentOpacity + 127) / 255);
    if (cascadeOpacity_)
        for (auto& child : children_)
            child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::updateDisplayedColor(Color3B parentColor) {
    auto mix = [](uint8_t own, uint8_t parent) { return uint8_t((unsigned(own) * parent + 127) / 255); };
    displayedColor_ = {mix(color_.r, parentColor.r), mix(color_.g, parentColor.g),
                       mix(color_.b, parentColor.b)};
    if (cascadeColor_)
        for (auto& child : children_)
            child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_)
        return;
    cascadeOpacity_ = enabled;
    // The node's own displayed opacity does not change, only what its children receive. They are
    // updated directly because updateDisplayedOpacity skips them once cascading is off, and they
    // would keep the old dimming.
    uint8_t passed = enabled ? displayedOpacity_ : 255;
    for (auto& child : children_)
        child->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_)
        return;
    cascadeColor_ = enabled;
    Color3B passed = enabled ? displayedColor_ : Color3B::kWhite;
    for (auto& child : children_)
        child->updateDisplayedColor(passed);
}

// --- Transforms -----------------------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    // The reference returned is to the cached matrix, whose contents change when a later call
    // rebuilds it.
    if (!transformDirty_)
        return nodeToParent_;
    // Rotation is clockwise, so the matrix turns by the negative angle.
    float radians = -degreesToRadians(rotation_);
    // Unrotated nodes skip the trigonometry and get exact values.
    float cosine = rotation_ == 0.f ? 1.f : std::cos(radians);
    float sine = rotation_ == 0.f ? 0.f : std::sin(radians);
    AffineTransform t;
    t.a = cosine * scaleX_;
    t.b = sine * scaleX_;
    t.c = -sine * scaleY_;
    t.d = cosine * scaleY_;
    // The node turns and scales around its anchor point, which lands on the position; with the anchor
    // ignored, the lower-left corner lands on the position instead.
    Vec2 pivot = anchorPointInPoints_;
    Vec2 placed = ignoreAnchorPointForPosition_ ? position_ + pivot : position_;
    // Chosen so that the pivot maps onto the placed point. With pivot (50, 25), position (200,
    // 100), scale 2 and no rotation, the translation is (100, 50), and the pivot goes to 2 * 50 +
    // 100 = 200 and 2 * 25 + 50 = 100.
    t.tx = placed.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = placed.y - (t.b * pivot.x + t.d * pivot.y);
    nodeToParent_ = t;
    transformDirty_ = false;
    return nodeToParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so the node's own transform applies first and the
    // root's last. The product is rebuilt on each call; only the local matrices are cached.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - anchorPointInPoints_;
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + anchorPointInPoints_);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(Vec2(), contentSize_));
}

// --- Drawing --------------------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    // Returns before the flag below is cleared, so a move made while hidden is still reported at
    // the first visit after the node is shown.
    if (!visible_)
        return;
    uint32_t flags = parentFlags | (transformUpdated_ ? kFlagTransformDirty : 0u);
    transformUpdated_ = false;
    AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort just done: the loop stops at the first child with z of 0 or more, and the
    // second loop goes on from there. With z values -1, 0 and 2, one child is drawn behind the
    // node and two in front.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, nodeToWorld, flags);
    draw(renderer, nodeToWorld, flags);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, nodeToWorld, flags);
}

void Node::draw(Renderer&, const AffineTransform&, uint32_t) {}

// --- Life cycle -----------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by a callback is entered by addChild.
    // The copy does not contain it, and the running test below skips children that have already
    // entered.
    running_ = true;
    // A callback may add or remove children, so walk a copy.
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this && !child->running_)
            child->onEnter();
    // Also lifts a pause made by hand before the node entered.
    resume();
}

void Node::onEnterTransitionDidFinish() {
    // Set first, so that a child added during the walk gets this call from addChild; not being in
    // the copy, it does not get it twice.
    transitionFinished_ = true;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this)
            child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    transitionFinished_ = false;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this)
            child->onExitTransitionDidStart();
}

void Node::onExit() {
    // The node's own timers and actions stop before its children are told to leave; each child
    // then pauses itself in its own onExit.
    pause();
    running_ = false;
    transitionFinished_ = false;
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        if (child->parent_ == this && child->running_)
            child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> children = children_;
    for (auto& child : children)
        child->cleanup();
}

// --- Timers ---------------------------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.f, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // Outside the running scene the timer is registered paused, and the resume in onEnter starts
    // it.
    scheduler().schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    scheduler().scheduleOnce(std::move(callback), this, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a bare pointer and does not keep the node alive, so the registration must
    // not outlast the node.
    scheduler().scheduleUpdate([this](float dt) { update(dt); }, this, priority, !running_);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::update(float) {}

// --- Actions --------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction needs an action");
    // As with timers, an action given to a node that is not running waits, paused, until onEnter.
    actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    actionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

void Node::pause() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

} // namespace eng
