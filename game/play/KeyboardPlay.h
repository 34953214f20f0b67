#pragma once

#include "game/model/IVec2.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"

#include <vector>

namespace game {

class GameScene;
class Shape;

// The puzzle played from the keyboard. One piece has the focus, shown by its glow: Tab or Right moves it
// on (the tray's pieces in their order, then the board's), Left back, Down to the tray, Up to the board.
// Return or Space picks the focused piece up, the arrows move it a cell at a time over the board (its
// landing shadow shows where it would go), and Return or Space again drops it when the cells are free.
// Backspace sends the held or focused board piece back to the tray; Escape puts a held piece back where it
// came from. H asks for a hint, P for the preview. Once the level is solved, Return continues.
class KeyboardPlay {
public:
    explicit KeyboardPlay(GameScene* scene) : scene_(scene) {}

    // True when the key was used.
    bool onKey(eng::KeyCode key);
    // Escape while a piece is held: it goes back where it came from (true). False when nothing is held.
    bool cancel();

    Shape* getFocused() const { return focused_.get(); }
    Shape* getHeld() const { return held_.get(); }
    // The cell under the held piece's lower-left corner.
    IVec2 getHeldCell() const { return heldCell_; }
    // The focus goes to this piece (null: none).
    void setFocus(Shape* shape);

private:
    // The tray's pieces in their order, then the board's in piece order.
    std::vector<Shape*> focusOrder() const;
    void moveFocus(int step);
    void focusGroup(bool tray);
    void pick();
    void drop();
    void sendBack(Shape* shape);
    void moveHeld(IVec2 step);
    void showHeld();
    // Scrolls the tray so that the piece is on screen.
    void revealInTray(Shape* shape);
    // Whether the piece with its lower-left corner on `cell` stays over the board, below the top bar.
    bool fitsOnScreen(const Shape* shape, IVec2 cell) const;

    GameScene* scene_; // owns this
    eng::RefPtr<Shape> focused_;
    eng::RefPtr<Shape> held_;
    IVec2 heldCell_;
    IVec2 heldFrom_;
    bool heldFromTray_ = false;
};

} // namespace game
