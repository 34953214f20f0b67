#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"

#include <map>
#include <vector>

namespace eng {

class EventListener;
class Node;
class Touch;

// Delivers touches and keys to listeners. Order: fixed-priority listeners first (lower priority first,
// equal ones in the order added), then node-bound listeners front to back in drawing order (several on
// one node in the order added). Node-bound listeners hear nothing while their node, or any ancestor, is
// invisible or outside the running scene. Listeners may be added and removed while an event is being
// delivered: a removed one hears nothing more, an added one hears the next event. Main thread only.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // `priority` orders the fixed listeners among themselves; all of them come ahead of the scene graph.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();

    // While disabled (during scene transitions) nothing is delivered; touches still end.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Input from the platform, in design points, stamped with eng::Clock's monotonic time.
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id);
    void cancelAllTouches();
    bool hasActiveTouch() const { return !activeTouches_.empty(); }

    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

private:
    // The registered, enabled listeners of `type` in delivery order.
    std::vector<RefPtr<EventListener>> listenersInOrder(int type);
    bool canHear(const EventListener& listener) const;
    void dispatchTouch(EventTouch::Phase phase, Touch* touch);
    void dispatchKey(KeyCode key, bool pressed);
    void forgetTouch(const Touch* touch);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, RefPtr<Touch>> activeTouches_;
    unsigned long long nextSequence_ = 0;
    bool enabled_ = true;
};

} // namespace eng
