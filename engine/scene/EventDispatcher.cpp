/*
 * Turns raw touches and keys into calls on registered listeners. A touch is kept by id in
 * activeTouches_, and dispatchTouch walks a snapshot built by listenersInOrder; keys take the same
 * kind of walk in dispatchKey. The snapshot holds references, so handlers can change listeners_
 * during the walk, and canHear is asked again right before a listener's turn to skip one that has
 * gone or been hidden meanwhile. Claims made at the start of a touch link its later phases to the
 * same listeners, until forgetTouch clears them.
 */
#include "engine/scene/EventDispatcher.h"

#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace eng {
namespace {

// Appends the visible nodes of the subtree in drawing order (back to front).
void collectDrawingOrder(Node* node, std::vector<Node*>& out) {
    // A hidden node hides its whole subtree, so listeners below it never enter the order.
    if (!node->isVisible())
        return;
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on the sort above: children with negative z lie behind their parent. With children at
    // -1, 0 and 2 the result is -1, the node, 0, 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawingOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i)
        collectDrawingOrder(children[i].get(), out);
}

} // namespace

// Defined here because the header only forward-declares EventListener and Touch, the types its
// RefPtr members hold.
EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "a node-bound listener needs a node");
    assert(!listener->registered_ && "a listener can be added once");
    listener->registered_ = true;
    // A plain pointer that canHear follows, so a node's listeners have to be removed before the
    // node is destroyed.
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    listener->sequence_ = nextSequence_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && "addEventListenerWithFixedPriority needs a listener");
    assert(!listener->registered_ && "a listener can be added once");
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->sequence_ = nextSequence_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_)
        return;
    // Cleared first, because a delivery under way may still hold the listener in its snapshot;
    // canHear then refuses it.
    listener->registered_ = false;
    // Holds the listener until the function returns, even if listeners_ had the last reference.
    RefPtr<EventListener> keep = listener;
    std::erase(listeners_, keep);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    // Holds the removed listeners until the return. Destroying one also destroys what its handlers
    // captured, and that must not happen while listeners_ is being changed.
    std::vector<RefPtr<EventListener>> removed;
    for (auto& listener : listeners_) {
        if (listener->node_ == node) {
            listener->registered_ = false;
            removed.push_back(listener);
        }
    }
    if (removed.empty())
        return;
    // The flag can serve as the test because entries of listeners_ are otherwise registered.
    std::erase_if(listeners_, [](const RefPtr<EventListener>& listener) { return !listener->registered_; });
}

void EventDispatcher::removeAllEventListeners() {
    // Taken out before any flag changes, so the list is already empty when the listeners are
    // released at the end.
    auto removed = std::move(listeners_);
    listeners_.clear();
    for (auto& listener : removed)
        listener->registered_ = false;
}

bool EventDispatcher::canHear(const EventListener& listener) const {
    if (!listener.registered_ || !listener.enabled_)
        return false;
    if (!listener.node_)
        return true;
    Node* scene = Director::getInstance()->getRunningScene();
    const Node* node = listener.node_;
    if (!scene || !node->isRunning())
        return false;
    // The climb checks visibility on the way and stops at the root, which is tested after the
    // loop. A node in a detached tree or another scene ends at a different root and hears nothing.
    for (; node->getParent(); node = node->getParent())
        if (!node->isVisible())
            return false;
    return node == scene && node->isVisible();
}

std::vector<RefPtr<EventListener>> EventDispatcher::listenersInOrder(int type) {
    std::vector<RefPtr<EventListener>> fixed;
    std::unordered_map<Node*, std::vector<EventListener*>> byNode;
    for (auto& listener : listeners_) {
        if (int(listener->type_) != type || !listener->enabled_)
            continue;
        if (listener->node_)
            byNode[listener->node_].push_back(listener.get());
        else
            fixed.push_back(listener);
    }
    // A stable sort is needed: listeners_ is in the order added, and equal priorities must keep
    // that order.
    std::stable_sort(fixed.begin(), fixed.end(),
                     [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         return a->fixedPriority_ < b->fixedPriority_;
                     });
    std::vector<RefPtr<EventListener>> ordered = std::move(fixed);
    Node* scene = Director::getInstance()->getRunningScene();
    // Without node-bound listeners the walk over the scene tree is spared.
    if (byNode.empty() || !scene)
        return ordered;
    std::vector<Node*> drawing;
    collectDrawingOrder(scene, drawing);
    // Drawing runs back to front, so reading it backwards offers the event to the topmost node
    // first.
    for (auto it = drawing.rbegin(); it != drawing.rend(); ++it) {
        auto found = byNode.find(*it);
        if (found != byNode.end())
            for (EventListener* listener : found->second)
                ordered.emplace_back(listener);
    }
    return ordered;
}

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, Touch* touch) {
    if (!enabled_)
        return;
    EventTouch event(phase);
    for (auto& entry : listenersInOrder(int(EventListener::Type::kTouchOneByOne))) {
        auto& listener = static_cast<EventListenerTouchOneByOne&>(*entry);
        if (!canHear(listener))
            continue;
        event.setCurrentTarget(listener.node_);
        if (phase == EventTouch::Phase::kBegan) {
            // A listener without onTouchBegan cannot claim, and so hears no later phase either.
            if (!listener.onTouchBegan || !listener.onTouchBegan(touch, &event))
                continue;
            // The handler may have removed its own listener; no claim is recorded then, though the
            // swallow test below still applies.
            if (listener.registered_)
                listener.claimedTouches_.push_back(touch);
        } else {
            if (!listener.hasClaimed(touch))
                continue;
            // The claim ends before the handler runs, so hasClaimed is already false inside it.
            if (phase != EventTouch::Phase::kMoved)
                std::erase(listener.claimedTouches_, touch);
            auto& handler = phase == EventTouch::Phase::kMoved   ? listener.onTouchMoved
                            : phase == EventTouch::Phase::kEnded ? listener.onTouchEnded
                                                                 : listener.onTouchCancelled;
            if (handler)
                handler(touch, &event);
        }
        // Reached only by listeners that claimed the touch; one that declined lets it pass even if
        // it is set to swallow.
        if (listener.swallowTouches_ || event.isStopped())
            break;
    }
}

void EventDispatcher::forgetTouch(const Touch* touch) {
    // A claimant that was hidden or disabled when the touch ended still has its claim. Claims are
    // bare addresses, so a stale one could match a later Touch created at the same address.
    for (auto& listener : listeners_)
        if (listener->type_ == EventListener::Type::kTouchOneByOne)
            std::erase(static_cast<EventListenerTouchOneByOne&>(*listener).claimedTouches_, touch);
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    // An id that begins again without having ended has its old touch cancelled first, so claimants
    // are not left waiting.
    if (activeTouches_.count(id))
        touchCancelled(id);
    // The local reference keeps the touch alive if a handler cancels the same id during delivery.
    RefPtr<Touch> touch = Touch::create(id, location, Clock::monotonicNanos());
    activeTouches_[id] = touch;
    dispatchTouch(EventTouch::Phase::kBegan, touch);
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end())
        return;
    RefPtr<Touch> touch = it->second;
    touch->moveTo(location, Clock::monotonicNanos());
    dispatchTouch(EventTouch::Phase::kMoved, touch);
}

void EventDispatcher::touchEnded(int id, Vec2 location) {
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end())
        return;
    RefPtr<Touch> touch = it->second;
    // Erased before delivery, so hasActiveTouch no longer counts this touch in the handlers, and a
    // touch that a handler begins under the same id is not erased afterwards.
    activeTouches_.erase(it);
    touch->moveTo(location, Clock::monotonicNanos());
    dispatchTouch(EventTouch::Phase::kEnded, touch);
    forgetTouch(touch);
}

void EventDispatcher::touchCancelled(int id) {
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end())
        return;
    RefPtr<Touch> touch = it->second;
    activeTouches_.erase(it);
    // A cancellation brings no location, so the last one is given again with a new time.
    touch->moveTo(touch->getLocation(), Clock::monotonicNanos());
    dispatchTouch(EventTouch::Phase::kCancelled, touch);
    forgetTouch(touch);
}

void EventDispatcher::cancelAllTouches() {
    // touchCancelled erases its entry before calling handlers. The first entry is looked up anew
    // each time because handlers may change the map.
    while (!activeTouches_.empty())
        touchCancelled(activeTouches_.begin()->first);
}

void EventDispatcher::dispatchKey(KeyCode key, bool pressed) {
    if (!enabled_)
        return;
    EventKeyboard event(key, pressed);
    for (auto& entry : listenersInOrder(int(EventListener::Type::kKeyboard))) {
        auto& listener = static_cast<EventListenerKeyboard&>(*entry);
        if (!canHear(listener))
            continue;
        event.setCurrentTarget(listener.getAssociatedNode());
        // Keys have no claims: a release goes to whoever can hear it now, even if the press went
        // elsewhere.
        auto& handler = pressed ? listener.onKeyPressed : listener.onKeyReleased;
        if (handler)
            handler(key, &event);
        if (event.isStopped())
            break;
    }
}

void EventDispatcher::keyPressed(KeyCode key) {
    dispatchKey(key, true);
}

void EventDispatcher::keyReleased(KeyCode key) {
    dispatchKey(key, false);
}

} // namespace eng
