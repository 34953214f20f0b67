#pragma once

#include "engine/scene/Scene.h"

namespace game {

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

private:
    bool playPaused_ = false;
};

} // namespace game
