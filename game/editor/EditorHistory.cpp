/*
 * Keeps whole snapshots on two stacks around the current one, and undo and redo carry states from
 * one stack to the other.
 */
#include "game/editor/EditorHistory.h"

namespace game {

EditorHistory& EditorHistory::shared() {
    static EditorHistory history;
    return history;
}

void EditorHistory::attach(const EditorSnapshot& current) {
    open_.reset();
    if (current.canvas == current_.canvas) {
        // The same picture can come back on another frame, so only the frame is updated.
        current_.frame = current.frame;
        return;
    }
    clear(current);
}

void EditorHistory::clear(const EditorSnapshot& current) {
    undo_.clear();
    redo_.clear();
    open_.reset();
    current_ = current;
}

void EditorHistory::begin(const EditorSnapshot& before) {
    if (!open_)
        open_ = before;
}

bool EditorHistory::commit(const EditorSnapshot& after) {
    if (!open_)
        return false;
    EditorSnapshot before = std::move(*open_);
    open_.reset();
    return record(before, after);
}

bool EditorHistory::record(const EditorSnapshot& before, const EditorSnapshot& after) {
    // The current state moves on even when the step is not kept, because the frame may have
    // changed.
    current_ = after;
    if (before.canvas == after.canvas)
        return false;
    undo_.push_back(before);
    if (undo_.size() > kLimit)
        undo_.pop_front();
    // The undone states followed from a picture that has now been changed, so they can no longer
    // be reached.
    redo_.clear();
    return true;
}

std::optional<EditorSnapshot> EditorHistory::undo() {
    if (open_)
        commit(current_);
    if (undo_.empty())
        return std::nullopt;
    redo_.push_back(current_);
    current_ = std::move(undo_.back());
    undo_.pop_back();
    return current_;
}

std::optional<EditorSnapshot> EditorHistory::redo() {
    if (open_)
        commit(current_);
    if (redo_.empty())
        return std::nullopt;
    undo_.push_back(current_);
    current_ = std::move(redo_.back());
    redo_.pop_back();
    return current_;
}

} // namespace game
