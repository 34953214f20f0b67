#pragma once

#include "engine/scene/Scene.h"

#include <cstdint>

namespace game {

class BasicShape;

// The base of every puzzle scene (a level's and a big puzzle's): the game-over flag, the help hooks and
// their preview and hint buttons, the star twinkles and the pulse that reminds a player who has been stuck
// for a while of the hint button. The game being played is reachable from anywhere through getCurrent().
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

    // The node the board's pieces and their landing hints are drawn in (board cells at IVec2::toGL), and
    // the layer in it that holds the placed pieces; null in a game without a board.
    virtual eng::Node* getBoard() const { return nullptr; }
    virtual eng::Node* getPiecesLayer() const { return nullptr; }
    // Whether `shape` at its landing cell would overlap another piece on the board.
    bool checkCollision(const BasicShape* shape) const;
    // Takes a piece that left the tray for the board.
    virtual void addShape(BasicShape*) {}
    // The piece a hint points at (only it can be taken from the tray meanwhile), or null.
    virtual BasicShape* getHintShape() const { return nullptr; }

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

    bool gameOver = false;
};

} // namespace game
