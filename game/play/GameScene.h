#pragma once

#include "game/play/BasicGame.h"
#include "game/play/PlayProgress.h"
#include "game/play/Shape.h"

#include "engine/base/RefPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class EventListenerKeyboard;
class Touch;
} // namespace eng

namespace game {

class BoardBackdrop;
class GameOverLayer;
class KeyboardPlay;
class LevelData;
class LevelOutline;
class ShapeDrawer;

// The play screen of one level: the picture's silhouette on the board, the shuffled pieces in the tray
// below it, and the pieces the player has put on the board. The level is solved when the tray is empty and
// every piece lies wholly on cells of the picture (pieces of equal outline may sit in each other's
// places). Solving records the time, plays the picture's animation, zooms the picture and shows the
// results.
class GameScene : public BasicGame {
public:
    static constexpr int kZBoardZoomed = 122;
    static constexpr int kZWizard = 200;
    static constexpr int kTagCommentButton = 103;
    static constexpr int kTagAdBox = 106;
    // The pet's video offer comes first after this many seconds, then at this interval.
    static constexpr float kAdBoxDelay = 20.f;
    static constexpr float kAdBoxInterval = 30.f;
    // The packaged levels (by index) that introduce the hint and the preview buttons.
    static constexpr int kHintWizardLevel = 1;
    static constexpr int kPreviewWizardLevel = 2;
    static constexpr float kOpenFadeSeconds = 0.8f;
    static constexpr float kBackSeconds = 0.15f;
    // The finished picture is zoomed to fit this box above the screen's centre, never enlarged.
    static constexpr float kZoomWidth = 524.f;
    static constexpr float kZoomHeight = 588.f;
    static constexpr float kZoomRaise = 245.f;

    // Plays the level: at once when its picture is attached, otherwise once it has loaded (a level that
    // fails to load is not opened).
    static void open(LevelData* level);
    static GameScene* create(LevelData* level);
    // The saved puzzle taken up again: its pieces where they were, its time; null when the level has no
    // picture or the arrangement does not fit it.
    static GameScene* createResumed(const PlayProgress::State& state);
    // Every few seconds the puzzle in progress is saved, besides after each change.
    static constexpr float kSaveInterval = 5.f;

    // Asks before leaving a game in progress.
    void confirmBack();
    // Leaves the scene (reporting a game given up when it was not solved).
    void back() override;
    // The level after this one, or back when there is none.
    void playNext();
    float getFinishTime() const { return finishTime_; }
    // "STAGE - n" for a packaged level (n counted from 1), empty for any other.
    std::string getTitle() const;

    // Takes a piece that left the tray; the result is checked shortly after.
    void addShape(BasicShape* shape) override;
    // Whether the piece lies at its own place in the picture.
    bool isShapeInPlace(const Shape* shape) const;
    // Ends the game when the tray is empty and the board pieces cover every cell of the picture, each
    // exactly once (pieces of equal outline may sit in each other's places).
    void checkResult() override;
    bool coversPictureOnce() const;

    // Puts every piece on its own place at once and ends the game as a finished play would (the screen
    // directory opens result screens this way).
    void solveNow();

    bool canShowHint() override;
    // Shows where one piece belongs: a translucent copy at its place, a finger moving from the piece to
    // it, pieces in the way sent back to the tray. The first piece of the tray, else the first piece not
    // in its place. While it lasts only the hinted piece can be taken from the tray.
    void showHint() override;
    // Shows the finished picture in a dialog.
    void revealResult() override;
    // The translucent copy of piece `index` at its place in the picture.
    eng::Node* createHint(int index);
    void updateHintFinger();

    LevelData* getLevel() const { return level_.get(); }
    eng::Node* getBoard() const override { return board_.get(); }
    eng::Node* getPiecesLayer() const override { return piecesLayer_.get(); }
    ShapeDrawer* getDrawer() const { return drawer_.get(); }
    BasicShapeDrawer* getTray() const override;
    Shape* getSelectedShape() const { return static_cast<Shape*>(BasicGame::getSelectedShape()); }
    Shape* getHintShape() const { return static_cast<Shape*>(BasicGame::getHintShape()); }
    // Every piece, in piece order.
    const std::vector<eng::RefPtr<Shape>>& getAllShapes() const { return allShapes_; }
    int getAnimationFrame() const { return animationFrame_; }
    int getFrameCount() const { return frameCount_; }
    bool isFirstClear() const { return isFirstClear_; }
    GameOverLayer* getGameOverLayer() const { return gameOverLayer_.get(); }
    // The puzzle played from the keyboard.
    KeyboardPlay* getKeyboard() const { return keyboard_.get(); }

    // The board's outline (null for a level without cells).
    LevelOutline* getOutline() const { return outline_.get(); }
    // As each frame is drawn, the board leaves out its cells under pieces at rest (see
    // LevelOutline::setCoveredCells), the scene leaves out what lies under the results once their colour
    // covers the frame (and their colour and light what the finished picture covers), the placed pieces'
    // cells go in runs (PiecesLayer), and a piece's glow is drawn around its cells. Plain, the scene draws as
    // its nodes would one by one, everything included: a comparison drawing.
    void setPlainDrawing(bool plain);

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;
    void update(float dt) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

protected:
    explicit GameScene(LevelData* level);
    ~GameScene() override;
    bool init() override;

private:
    // The first packaged level guides the player with hints that come by themselves.
    bool needWizard() const;
    // The first visit of the levels that introduce the help buttons shows the tip; true when shown.
    bool showWizard();
    // Removes the tip, if shown, and puts its button back among the others.
    void removeWizard();
    Shape* pickHintShape() const;
    void createBoard();
    // Whether the results' opaque colour covers all that this frame shows of the scene.
    bool resultsCoverFrame(const eng::Renderer& renderer, const eng::AffineTransform& parentToWorld) const;
    // Tells the outline which of its cells the resting pieces hide now.
    void updateCoveredCells();
    // Tells the results which rectangle of the screen the finished picture covers with opaque cells now
    // (the largest block of the cells the resting pieces hide), so that their colour and light leave it
    // out.
    void updatePictureHoles(const eng::Renderer& renderer, const eng::AffineTransform& parentToWorld);
    void createShapes();
    void createMenu();
    // The pet's video offer, now and then while the video is ready.
    void scheduleAdBox();
    // The coin badge and the pet badge's place at the top right.
    void createHud();
    void sendEnterStats();
    // Cycles the picture's frames every `speed` seconds (on some distribution channels only once solved).
    void startAnimating();
    void nextAnimationFrame();
    void showGameOver();
    void gameOverStats();
    // The daily puzzle's own clear events: today's or an earlier day's, and the month's milestones.
    void dailyClearStats();
    void showGameOverContentAnimation();

    // Any touch on the board is the game's; one on a placed piece picks it up.
    bool onBoardTouchBegan(eng::Touch* touch) override;

    eng::RefPtr<LevelData> level_;
    eng::RefPtr<eng::Node> board_;
    eng::RefPtr<eng::Node> piecesLayer_;
    eng::RefPtr<ShapeDrawer> drawer_;
    eng::RefPtr<LevelOutline> outline_;
    eng::RefPtr<BoardBackdrop> backdrop_;
    std::vector<eng::Node*> hiddenUnderResults_; // during a visit only
    bool plainDrawing_ = false;
    // The pieces at rest when the outline's covered cells were last worked out, with their locations.
    std::vector<std::pair<const Shape*, IVec2>> resting_;
    std::vector<std::pair<const Shape*, IVec2>> restingNow_; // this frame's, kept to reuse its storage
    IRect coveredBlock_; // the largest rectangle of the cells the resting pieces hide
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    bool isFirstClear_ = false;
    std::vector<eng::RefPtr<Shape>> allShapes_;
    float finishTime_ = 0.f;
    int animationFrame_ = 0;
    int frameCount_ = 0;
    eng::RefPtr<GameOverLayer> gameOverLayer_;
    std::unique_ptr<KeyboardPlay> keyboard_;
    const PlayProgress::State* resume_ = nullptr; // during init only
    bool left_ = false;                           // back() ran
};

} // namespace game
