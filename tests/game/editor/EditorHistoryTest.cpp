/*
 * Drives the undo history with plain snapshots and no scene. A change reaches the history either
 * as a begin/commit pair around the edits or as one record call holding the states before and
 * after it. Undo and redo only return a snapshot, so the caller must copy it into its current
 * state before going on. The cases cover step boundaries, the step limit and reattaching to a
 * picture.
 */
#include "game/editor/EditorHistory.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

struct Editing {
    EditorHistory history;
    EditorSnapshot now;

    Editing() { history.clear(now); }
    // One stroke over several cells.
    void stroke(std::initializer_list<IVec2> cells, uint8_t color) {
        history.begin(now);
        for (IVec2 cell : cells)
            now.canvas.paint(cell, color, now.frame);
        history.commit(now);
    }
    // Fails the test when there was nothing to undo or redo, and otherwise makes the returned
    // state current so the next stroke starts from it.
    void apply(const std::optional<EditorSnapshot>& state) {
        ASSERT_TRUE(state);
        now = *state;
    }
};

TEST(EditorHistoryTest, StrokesFramesAndMasksUndoAndRedoAsSteps) {
    Editing e;
    e.stroke({{0, 0}, {1, 0}, {2, 0}}, 4);
    e.stroke({{0, 0}}, 4); // changes nothing: no step
    EXPECT_EQ(e.history.undoCount(), 1u);

    EditorSnapshot before = e.now;
    e.now.canvas.insertFrame(0);
    e.now.frame = 1;
    e.history.record(before, e.now);
    e.stroke({{1, 0}}, 9);

    before = e.now;
    e.now.canvas.setMask({0, 0}, 3);
    e.history.record(before, e.now);
    ASSERT_EQ(e.history.undoCount(), 4u);

    e.apply(e.history.undo());
    EXPECT_TRUE(e.now.canvas.masks.empty());
    e.apply(e.history.undo());
    // The inserted frame had copied colour 4, so undoing the stroke of colour 9 on frame index 1
    // leaves 4 in both frames.
    EXPECT_EQ(e.now.canvas.find({1, 0})->colors, (std::vector<uint8_t>{4, 4}));
    EXPECT_EQ(e.now.frame, 1) << "the frame of the undone stroke comes back";
    e.apply(e.history.undo());
    EXPECT_EQ(e.now.canvas.frameCount, 1);
    EXPECT_EQ(e.now.frame, 0);
    e.apply(e.history.undo());
    EXPECT_TRUE(e.now.canvas.empty()) << "the whole first stroke is one step";
    EXPECT_FALSE(e.history.undo());

    e.apply(e.history.redo());
    EXPECT_EQ(e.now.canvas.blockCount(), 3);
    e.apply(e.history.redo());
    EXPECT_EQ(e.now.canvas.frameCount, 2);
    // A new change drops what could be redone.
    e.now.frame = 0;
    // After two redos the colour 9 stroke and the mask are still waiting, so this stroke has two
    // steps to drop.
    e.stroke({{5, 5}}, 2);
    EXPECT_FALSE(e.history.canRedo());
    EXPECT_FALSE(e.history.redo());
    e.apply(e.history.undo());
    EXPECT_FALSE(e.now.canvas.find({5, 5}));
}

TEST(EditorHistoryTest, KeepsTheNewestStepsUpToTheLimit) {
    Editing e;
    const size_t strokes = EditorHistory::kLimit + 30;
    // Each index gives its own cell, for example 17 gives (1, 1), so no stroke is a repeat that
    // would add no step.
    for (size_t i = 0; i < strokes; ++i)
        e.stroke({{int(i % 16), int(i / 16)}}, 3);
    EXPECT_EQ(e.history.undoCount(), EditorHistory::kLimit);
    size_t undone = 0;
    while (auto state = e.history.undo()) {
        e.now = *state;
        ++undone;
    }
    EXPECT_EQ(undone, EditorHistory::kLimit);
    EXPECT_GE(undone, 100u);
    EXPECT_EQ(e.now.canvas.blockCount(), 30) << "the oldest steps are gone, not the newest";
}

TEST(EditorHistoryTest, AttachKeepsTheHistoryOfTheSamePictureOnly) {
    Editing e;
    e.stroke({{0, 0}}, 3);
    e.history.attach(e.now); // the editor came back to the picture it left
    EXPECT_TRUE(e.history.canUndo());
    EditorSnapshot other;
    other.canvas.paint({4, 4}, 1, 0);
    e.history.attach(other); // another picture (the draft was published and cleared)
    EXPECT_FALSE(e.history.canUndo());
}

} // namespace
