/*
 * Keeps one entry per target with its list of actions, steps them each frame and drops those that
 * are done. A step can run code that adds, removes or pauses actions, so while update() runs, a
 * removal only empties its slot and indices stay valid. purge() then takes out the empty slots and
 * the entries left without actions; outside an update it runs right after each removal. Entries
 * are held by pointer, so the map's pointers survive growth of the entry list.
 */
#include "engine/scene/ActionManager.h"

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

namespace eng {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "an action needs a target");
    Entry* entry = find(target);
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        // `paused` counts only when the target gets a new entry; an existing entry keeps its own
        // state.
        entry->paused = paused;
        byTarget_[target] = entry;
    }
    entry->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::stopAt(Entry& entry, size_t index) {
    // This reference keeps the action alive through stop(), as the slot may have held the last
    // one. The slot is emptied first, so code run by stop() that removes the same action no longer
    // finds it and cannot stop it twice.
    RefPtr<Action> action = entry.actions[index];
    if (!action)
        return;
    if (updating_)
        entry.actions[index] = nullptr;
    else
        entry.actions.erase(entry.actions.begin() + long(index));
    action->stop();
    purge();
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    // The original target is used because stop() clears the current one; an action that was never
    // started has null here and matches no entry.
    Entry* entry = find(action->getOriginalTarget());
    if (!entry)
        return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            stopAt(*entry, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry)
        return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            stopAt(*entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Entry* entry = find(target);
    if (!entry)
        return;
    for (size_t i = entry->actions.size(); i-- > 0;) {
        if (i < entry->actions.size() && entry->actions[i] && entry->actions[i]->getTag() == tag)
            stopAt(*entry, i);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = find(target);
    if (!entry)
        return;
    // Stopping may run code that adds actions to the same target, so take them out first.
    std::vector<RefPtr<Action>> stopping;
    for (auto& action : entry->actions)
        if (action)
            stopping.push_back(std::move(action));
    // During an update the list must keep its length, since the loop there still indexes into it.
    if (updating_)
        std::fill(entry->actions.begin(), entry->actions.end(), nullptr);
    else
        entry->actions.clear();
    for (auto& action : stopping)
        action->stop();
    purge();
}

void ActionManager::removeAllActions() {
    // Removal erases entries, so the targets are copied before the loop. If stopping one target's
    // actions also removes another's entry, the later lookup finds nothing and returns.
    std::vector<Node*> targets;
    for (auto& entry : entries_)
        targets.push_back(entry->target);
    for (Node* target : targets)
        removeAllActionsFromTarget(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = find(target);
    if (!entry)
        return nullptr;
    // Empty slots occur during an update, and an action in its final step may be done but not yet
    // removed; neither counts as running.
    for (auto& action : entry->actions)
        if (action && action->getTag() == tag && !action->isDone())
            return action.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* entry = find(target);
    if (!entry)
        return 0;
    return size_t(std::count_if(entry->actions.begin(), entry->actions.end(),
                                [](const RefPtr<Action>& action) { return action && !action->isDone(); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = find(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = find(target))
        entry->paused = false;
}

void ActionManager::purge() {
    if (updating_)
        return;
    // Entries without actions go; destroying them releases nothing, as their action lists are empty.
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& entry = **it;
        std::erase(entry.actions, nullptr);
        if (entry.actions.empty()) {
            byTarget_.erase(entry.target);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Both counts are taken before stepping, so an action added by a step, to this target or a new
    // one, waits for the next frame. Removed slots stay in place: if the second of three actions
    // removes the first, slot 0 becomes null and the third is still reached at index 2, where
    // erasing would have shifted it to 1 and skipped it.
    size_t entryCount = entries_.size();
    for (size_t e = 0; e < entryCount; ++e) {
        Entry* entry = entries_[e].get();
        if (entry->paused || entry->actions.empty())
            continue;
        // Holds the target while its actions run, so a step that drops the last other reference
        // does not destroy it halfway.
        RefPtr<Node> keepTarget = entry->target;
        size_t actionCount = entry->actions.size();
        // A step that pauses its own target also holds back the target's remaining actions this
        // frame.
        for (size_t i = 0; i < actionCount && !entry->paused; ++i) {
            RefPtr<Action> action = entry->actions[i];
            if (!action)
                continue;
            action->step(dt);
            // The step may have stopped the action (or all of the target's) already.
            if (entry->actions[i] == action && action->isDone()) {
                // Emptied before stop() for the same reason as in stopAt; the local reference
                // keeps the action alive.
                entry->actions[i] = nullptr;
                action->stop();
            }
        }
        // Releasing the target may destroy it, which removes its actions: the lists stay valid because
        // nothing is erased while updating.
        keepTarget = nullptr;
    }
    // Must be cleared before purge(), which does nothing while the flag is set.
    updating_ = false;
    purge();
}

} // namespace eng
