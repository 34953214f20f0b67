#pragma once

#include "game/editor/EditorCanvas.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace game {

// One state of the editor's picture for undo: the canvas and the frame being edited.
struct EditorSnapshot {
    EditorCanvas canvas;
    int frame = 0;
    bool operator==(const EditorSnapshot&) const = default;
};

// Undo and redo of the editor's picture, frames and masks. A step is everything between begin() and
// commit() (a whole touch stroke) or one record() (a frame added or deleted, a move, a cut); a step that
// changed nothing is not kept. The newest kLimit steps are kept. The one instance lives for the launch,
// so leaving the editor and coming back to the same picture keeps its history. Main thread.
class EditorHistory {
public:
    static constexpr size_t kLimit = 200;

    static EditorHistory& shared();

    // Starts the history over at `current` unless it already stands there (the editor came back to the
    // picture it left).
    void attach(const EditorSnapshot& current);
    void clear(const EditorSnapshot& current);

    // Opens a step at `before` (a stroke began); a step already open stays open.
    void begin(const EditorSnapshot& before);
    // Closes the open step at `after`; true when it was kept.
    bool commit(const EditorSnapshot& after);
    bool isOpen() const { return open_.has_value(); }
    // One finished step from `before` to `after`.
    bool record(const EditorSnapshot& before, const EditorSnapshot& after);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    size_t undoCount() const { return undo_.size(); }
    size_t redoCount() const { return redo_.size(); }
    // The state to show, or nothing when there is no step to take. An open step is closed first.
    std::optional<EditorSnapshot> undo();
    std::optional<EditorSnapshot> redo();
    const EditorSnapshot& current() const { return current_; }

private:
    std::deque<EditorSnapshot> undo_;
    std::deque<EditorSnapshot> redo_;
    std::optional<EditorSnapshot> open_;
    EditorSnapshot current_;
};

} // namespace game
