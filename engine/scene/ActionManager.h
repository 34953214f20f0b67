#pragma once

#include "engine/base/RefPtr.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

// Steps every running action once per frame (the director schedules it ahead of all other updates).
// Actions of a paused target wait. Actions may be run or stopped from inside a running action; an action
// started during a frame takes its first step in the next one. A target is kept alive while its actions
// are being stepped, so an action may remove its own node. Main thread only.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target` at once.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // The first running action with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };

    Entry* find(const Node* target) const;
    // Stops the action at `index` of the entry and takes it out (or marks it, while updating).
    void stopAt(Entry& entry, size_t index);
    void purge();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    bool updating_ = false;
};

} // namespace eng
