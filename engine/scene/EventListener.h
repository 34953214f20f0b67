#pragma once

#include "engine/base/Ref.h"

namespace eng {

class Node;

// The base of input listeners. A listener is registered with the event dispatcher either bound to a node
// (scene-graph priority: it hears events while the node is visible in the running scene, front to back
// in drawing order) or with a fixed priority (ahead of every node-bound listener, lower values first).
class EventListener : public Ref {
public:
    enum class Type { kTouchOneByOne, kKeyboard };

    Type getType() const { return type_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Set by the dispatcher.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    bool isRegistered() const { return registered_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;

    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    unsigned long long sequence_ = 0;
};

} // namespace eng
