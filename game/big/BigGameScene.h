#pragma once

#include "game/play/BasicGame.h"
#include "game/big/SmallShape.h"

#include "engine/base/RefPtr.h"

#include "game/model/IVec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class DrawNode;
class EventListenerKeyboard;
class Touch;
} // namespace eng

namespace game {

class BigLevel;
class BigSlice;
class SmallShapeDrawer;

// One slice of a big puzzle, played like a level: the slice's silhouette on the board, its pieces in the
// tray. The board shows big-picture cells: it is shifted so the slice sits centred on the 16 x 18 board.
// Completing the slice records the big puzzle's progress and hands over to the overview, where the slice
// flies into the picture. Leaving before that asks first, then returns to the overview when the slice was
// started from there, else to the screen below (the gallery).
class BigGameScene : public BasicGame {
public:
    static constexpr int kTagBack = 107;
    static constexpr float kPushSeconds = 0.15f;
    static constexpr float kOverviewSeconds = 0.4f;

    // Slice `sliceIndex` of `level` (below 0: the next one). Null without a level or for an index past
    // its slices.
    static BigGameScene* create(BigLevel* level, int sliceIndex, bool fromPreview);
    // Pushes the slice over the running screen (the gallery's way in).
    static void push(BigLevel* level, int sliceIndex);

    void confirmBack();
    void back() override;
    bool canShowHint() override;
    // The first piece of the tray, else the first piece not in place: its ghost on its place, pieces in
    // the way sent back, and a finger going from the piece to its place until the piece lands there.
    void showHint() override;
    // The finished slice in the answer dialog.
    void revealResult() override;

    void addShape(BasicShape* shape) override;
    bool isShapeInPlace(const SmallShape* shape) const;
    // Ends the slice when the tray is empty and the board's pieces cover the slice, each cell once.
    void checkResult() override;
    // Puts every piece on its place at once and completes the slice (the screen directory's shortcut).
    void solveNow();

    // The entering animation after a transition of `seconds`; the leaving one before the overview.
    void startEnterAnimation(float seconds);
    void startExitAnimation(float seconds);

    BigLevel* getLevel() const { return level_.get(); }
    const BigSlice& getSlice() const;
    int getSliceIndex() const { return sliceIndex_; }
    bool isFromPreview() const { return fromPreview_; }
    eng::Node* getBoard() const override { return board_.get(); }
    eng::Node* getPiecesLayer() const override { return piecesLayer_.get(); }
    eng::DrawNode* getOutline() const { return outline_.get(); }
    SmallShapeDrawer* getDrawer() const { return drawer_.get(); }
    BasicShapeDrawer* getTray() const override;
    SmallShape* getHintShape() const { return static_cast<SmallShape*>(BasicGame::getHintShape()); }
    const std::vector<eng::RefPtr<SmallShape>>& getAllShapes() const { return allShapes_; }
    int getAnimationFrame() const { return animationFrame_; }
    // The board's shift that centres a slice with these bounds on the 16 x 18 board.
    static eng::Vec2 boardOffsetFor(IRect bounds);

    void onEnter() override;
    void onExit() override;

protected:
    BigGameScene(BigLevel* level, int sliceIndex, bool fromPreview);
    ~BigGameScene() override;
    bool init() override;

private:
    void createBoard();
    void createShapes();
    void createHud();
    void nextAnimationFrame();
    SmallShape* pickHintShape() const;
    SmallShape* findShape(eng::Vec2 worldPoint) const;
    bool coversSliceOnce() const;
    void showGameOver();
    void gameOverStats();
    // "b_<position>_<slice>" for the analytics.
    std::string statsName() const;

    // A touch on a placed piece (only the hinted one while a hint shows) picks it up.
    bool onBoardTouchBegan(eng::Touch* touch) override;

    eng::RefPtr<BigLevel> level_;
    int sliceIndex_ = 0;
    bool fromPreview_ = false;
    eng::RefPtr<eng::Node> board_;
    eng::RefPtr<eng::Node> piecesLayer_;
    eng::RefPtr<eng::DrawNode> outline_;
    eng::RefPtr<SmallShapeDrawer> drawer_;
    std::vector<eng::RefPtr<SmallShape>> allShapes_;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener_;
    int animationFrame_ = 0;
};

} // namespace game
