#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

#include <cstdint>
#include <vector>

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
} // namespace eng

namespace game {

class BasicShape;
class BasicShapeDrawer;

// The base of every puzzle scene (a level's and a big puzzle's): the game-over flag, the help hooks and
// their preview and hint buttons, the star twinkles and the pulse that reminds a player who has been stuck
// for a while of the hint button. The game being played is reachable from anywhere through getCurrent().
// A scene with a board and a tray also plays its pieces here: board touches, collisions, the hint's copy
// and finger, and putting every piece in place; it supplies the board, the pieces' layer and the tray.
class BasicGame : public eng::Scene {
public:
    static constexpr int kTagHintButton = 100;
    static constexpr int kTagPreviewButton = 101;
    static constexpr int kTagWizard = 102;
    static constexpr int kZStars = 9;
    static constexpr int kZHelpButtons = 100;
    // The board (with the pieces' layer, the outline, landing hints and hints) and the menu above it.
    static constexpr int kZBoard = 10;
    static constexpr int kZPieces = 10;
    static constexpr int kZOutline = 9;
    static constexpr int kZDestHint = 9;
    static constexpr int kZHint = 10;
    static constexpr int kZMenu = 100;
    static constexpr int kTagPetSlot = 104;
    static constexpr int kTagCoins = 105;
    static constexpr uint32_t kBackgroundColor = 0xFFD1DEF2;
    // A touch on a placed piece released sooner than this sends the piece back to the tray.
    static constexpr int64_t kTapNanos = 100'000'000;
    static constexpr float kCheckResultDelay = 0.2f;
    // The preview and hint buttons sit in the bottom corners, this far from the sides.
    static constexpr float kHelpButtonInset = 106.f;
    static constexpr float kHelpButtonY = 60.f;
    // The hint button first pulses after this long, then every kBlinkInterval.
    static constexpr float kBlinkDelay = 40.f;
    static constexpr float kBlinkInterval = 10.f;

    // The most recently constructed game that still exists, or null.
    static BasicGame* getCurrent();

    virtual bool isGameOver() const { return gameOver; }
    virtual bool canShowHint() { return false; }
    virtual void showHint() {}
    virtual void revealResult() {}
    // Leaves the game.
    virtual void back() = 0;

    // Holds the game while something covers it (the dog's kitchen): the scene's own timers and actions stop
    // (the play clock, the picture's animation, the hint reminder) and stay stopped across leaving and
    // coming back, until released.
    void setPlayPaused(bool paused);
    bool isPlayPaused() const { return playPaused_; }
    void onEnter() override;

    // The node the board's pieces and their landing hints are drawn in (board cells at IVec2::toGL), and
    // the layer in it that holds the placed pieces; null in a game without a board.
    virtual eng::Node* getBoard() const { return nullptr; }
    virtual eng::Node* getPiecesLayer() const { return nullptr; }
    // Whether `shape` at its landing cell would overlap another piece on the board.
    bool checkCollision(const BasicShape* shape) const;
    // The tray the pieces come from, or null in a game without one.
    virtual BasicShapeDrawer* getTray() const { return nullptr; }
    // Takes a piece that left the tray for the board.
    virtual void addShape(BasicShape*) {}
    // Ends the game when the pieces are all in place.
    virtual void checkResult() {}

    // The piece held on the board, or null.
    BasicShape* getSelectedShape() const { return selectedShape_.get(); }
    // The piece a hint points at (only it can be taken from the tray meanwhile), or null; the translucent
    // copy of it at its place, and the finger going there.
    BasicShape* getHintShape() const { return hintShape_.get(); }
    eng::Node* getHintNode() const { return hintNode_.get(); }
    eng::Sprite* getHintFinger() const { return hintFinger_.get(); }

protected:
    BasicGame();
    ~BasicGame() override;
    bool init() override;

    // Scales the hint button down and up three times, then back to normal.
    void blinkHintButton();
    // The preview button (bottom left) and the hint button (bottom right).
    void addHelpButtons();
    // The star twinkles, at the scene's origin.
    void addStars();
    // The pet badge in its place and the coin badge, at the top right.
    void addHudSlots();
    // Asks "QUIT" before leaving a game in progress; back() when the player confirms.
    void askBeforeLeaving();
    // Whether the player has a hint at hand: one in store or the coins to buy one.
    static bool hasHintAtHand();

    // Touches on the board: listening starts when the scene enters and stops when it exits. A touch picks
    // up a placed piece (onBoardTouchBegan), drags it, and lets it go: a quick tap or a drop over the tray
    // sends it back to the tray, anywhere else it snaps to the board; the result is checked then.
    void listenToBoardTouches();
    void stopListeningToBoardTouches();
    virtual bool onBoardTouchBegan(eng::Touch*) { return false; }
    void onBoardTouchMoved(eng::Touch* touch);
    void onBoardTouchEnded(eng::Touch* touch);
    // Picks up `shape` from the board, putting down the piece held before.
    void selectShape(BasicShape* shape);

    // Points the hint at `shape`: its translucent copy `hintNode` goes onto the board at its place, and the
    // pieces lying there go back to the tray, which scrolls to its start.
    void startHint(BasicShape* shape, eng::Node* hintNode);
    // The finger going, over and over, from 80 points below the hinted piece to 80 points below `target`
    // (world points).
    void runHintFinger(eng::Vec2 target);
    void clearHint();
    // Every piece onto its own place at once, the tray emptied.
    template <class ShapeT>
    void putShapesInPlace(const std::vector<eng::RefPtr<ShapeT>>& shapes) {
        for (const auto& shape : shapes)
            putShapeInPlace(shape.get());
        finishPuttingInPlace();
    }

    bool gameOver = false;

    eng::RefPtr<BasicShape> selectedShape_;
    eng::RefPtr<BasicShape> hintShape_;
    eng::RefPtr<eng::Node> hintNode_;
    eng::RefPtr<eng::Sprite> hintFinger_;

private:
    void putShapeInPlace(BasicShape* shape);
    void finishPuttingInPlace();

    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    int64_t touchStartTime_ = 0;
    bool playPaused_ = false;
};

} // namespace game
