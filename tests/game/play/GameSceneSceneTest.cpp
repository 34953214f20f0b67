// Short stories of a player on the puzzle screen: pieces dragged from the tray and on the board with
// injected touches, time advanced, and what the screen and the analytics show afterwards.

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/HeadlessApp.h"
#include "game/base/BuildConfig.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/DailyPack.h"
#include "game/library/LevelDataSource.h"
#include "game/library/StateManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/online/User.h"
#include "game/pet/PetData.h"
#include "game/play/BrickAnimation.h"
#include "game/play/CommentButton.h"
#include "game/play/FollowFbDialog.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/play/HintAdBox.h"
#include "game/play/HintButton.h"
#include "game/play/HintWizardLayer.h"
#include "game/play/KeyboardPlay.h"
#include "game/play/LevelToolBar.h"
#include "game/play/LikeButton.h"
#include "game/play/NavUserWidget.h"
#include "game/play/PlayEntry.h"
#include "game/play/PlayProgress.h"
#include "game/play/PreviewButton.h"
#include "game/play/PreviewLayer.h"
#include "game/play/PreviewWizardLayer.h"
#include "game/play/PromptDialog.h"
#include "game/play/RateDialog.h"
#include "game/play/RevealDialog.h"
#include "game/play/Shape.h"
#include "game/play/ShapeDrawer.h"
#include "game/play/ShareUtils.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/CellSprites.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace game;
using testsupport::makeBuiltinSource;
using testsupport::makeLevel;
using testsupport::rectPiece;

namespace {

// Shared setup for the puzzle tests. It owns the headless app, the recording host and the scene
// being played, and offers helpers that act like a player. `play` must come first in a test, since
// `piece`, `onBoard` and `solve` read `scene_`. A test that moves on to another GameScene assigns
// it to `scene_`, so that the same helpers work on the new one.
class PuzzleScene : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        // The fixture's writable directory replaces the app's, and comes back to it afterwards.
        app_ = std::make_unique<eng::HeadlessApp>();
        GameStorageFixture::SetUp();
        // Finish times posted to the server meet a closed port at once.
        savedApiBaseUrl_ = nimbo::BuildConfig::shared().apiBaseUrl;
        // The old address is kept for TearDown. Two like-button tests later put a loopback
        // server's address here, and the same restore undoes that as well.
        nimbo::BuildConfig::shared().apiBaseUrl = "http://127.0.0.1:1/api/";
        searchPaths_.use();
        // A fatal assertion in SetUp makes gtest skip the test body but still run TearDown, so
        // TearDown must cope with a `scene_` that was never set. The sheets are named by relative
        // path, which is why they are loaded after the search paths are in place.
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/done.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/pet2.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/gallery.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/shop.plist"));
        // The scene stack is static, so a scene pushed by an earlier test in the same process
        // would otherwise still lie under this test's first one.
        SceneStack::clear();
    }
    // The scene reference goes first, then the stack. Pending work is drained while the app, the
    // test's server address and its directory still stand. Only then are the address, the fixture
    // and the app given up, the app last because it was created before the fixture's own SetUp
    // ran.
    void TearDown() override {
        scene_ = nullptr;
        SceneStack::clear();
        // Home factories set by the tests capture a local `homeShown` by reference. That local is
        // gone once the test body ends, so the factory must be taken away before anything can call
        // it again.
        SceneStack::setHomeFactory(nullptr);
        app_->runUntilIdle();
        nimbo::BuildConfig::shared().apiBaseUrl = savedApiBaseUrl_;
        GameStorageFixture::TearDown();
        app_.reset();
    }

    // Creates the scene, makes it the running one and ticks once, so that it has had a frame
    // before the test looks at it. The check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value. Tests that play several levels run an empty scene
    // in between, so a new GameScene is not created while the earlier puzzle is still the last
    // scene given to the app.
    GameScene* play(LevelData* level) {
        scene_ = GameScene::create(level);
        EXPECT_TRUE(scene_);
        app_->runScene(scene_.get());
        app_->tick();
        return scene_.get();
    }

    // A fresh pet, at home with no experience (bricks of earlier clears send it on its trip).
    static void petAtHome() {
        eng::FileUtils::getInstance().remove(eng::FileUtils::getInstance().getWritablePath() +
                                             PetData::kFileName);
        // Both steps are needed. Removing the file alone would leave an already loaded pet in
        // memory, and unloading alone would let the next load read the old file.
        PetData::unload();
    }

    // The index follows the order in which the pieces were given to `makeLevel`, which may differ
    // from their order in the tray. Tests that care about the tray's order ask the drawer for it.
    Shape* piece(int index) const { return scene_->getAllShapes().at(size_t(index)).get(); }
    // Decided by the parent node alone, not by the cell. A piece held with the keyboard is already
    // a child of the pieces layer, so it counts as on the board before it has been dropped.
    bool onBoard(const Shape* shape) const { return shape->getParent() == scene_->getPiecesLayer(); }

    // The centre of the piece's cell nearest to the piece's centre, in world points.
    static eng::Vec2 grabPoint(const Shape* shape) {
        // The middle of the bounding box may fall into a hole or outside the outline of an
        // irregular piece, so a touch there could miss. Aiming at the centre of a real cell hits
        // the piece whatever its shape.
        const eng::Size size = shape->getContentSize();
        const eng::Vec2 middle(size.width / 2, size.height / 2);
        eng::Vec2 best;
        float bestDistance = 1e9f;
        for (const BlockData& block : shape->getData()->blocks) {
            // Cells are counted from the piece's own lower-left corner. With 42-point cells, block
            // (1, 0) has its centre at (63, 21).
            eng::Vec2 centre((block.x + 0.5f) * kGridWidth, (block.y + 0.5f) * kGridWidth);
            // The comparison is strict, so among equally near cells the first one wins. In a 2 x 2
            // piece all four centres lie about 29.7 points from the middle (42, 42), and the first
            // block is taken. The final conversion to world space takes in the smaller scale of a
            // piece in the tray.
            if ((centre - middle).length() < bestDistance) {
                bestDistance = (centre - middle).length();
                best = centre;
            }
        }
        return shape->convertToWorldSpace(best);
    }

    // Picks the piece up, waits for the lift, moves the pointer once by `delta` and lets go.
    void dragBy(Shape* shape, eng::Vec2 delta) {
        // The point is taken before the touch begins, because the pick-up lifts a piece and brings
        // a tray piece to full size, after which the same cell lies elsewhere.
        eng::Vec2 from = grabPoint(shape);
        app_->touchDown(from);
        // This wait outlasts the 0.1 s lift, so the later move starts from the lifted position
        // that `deltaTo` reckons with. It also keeps the gesture from counting as a quick tap,
        // which would send a piece on the board back to the tray.
        app_->advance(0.15);
        app_->touchMove(from + delta);
        app_->tick();
        app_->touchUp(from + delta);
        // Time for the slide onto the cell, or back to where the piece came from, to end before
        // the caller reads its position.
        app_->advance(0.3);
    }

    // The pointer movement that carries the piece's lower-left cell onto `cell`'s centre, once lifted.
    static eng::Vec2 deltaTo(const Shape* shape, IVec2 cell) {
        // The lift raises the piece without any pointer movement, so it is taken off the distance
        // still to go. It differs between tray and board, hence the choice by the piece's present
        // place. The result holds only for a piece at rest: it must be worked out before the touch
        // begins. The grip point plays no part, since the piece moves by as much as the pointer
        // does.
        float lift = shape->isInDrawer() ? Shape::kLiftInDrawer : Shape::kLiftOnBoard;
        return shape->boardPosition(cell) - (shape->getWorldPosition() + eng::Vec2(0.f, lift));
    }

    // Moves the piece as a player would, with the game's own rules for landing. If the cells are
    // taken the piece may end on a neighbouring cell or go back, so callers that depend on the
    // spot check it afterwards.
    void dragToCell(Shape* shape, IVec2 cell) { dragBy(shape, deltaTo(shape, cell)); }

    // Drags the pieces home one after another, in level order, whether they come from the tray or
    // from elsewhere on the board. Each drag takes a little over 0.45 s of game time, so three
    // pieces add about 1.4 s to the play time. When it returns, about 0.3 s have passed since the
    // last drop: the result screen has been created but may still be coming in.
    void solve() {
        for (const auto& shape : scene_->getAllShapes())
            dragToCell(shape.get(), shape->getData()->offset);
    }

    // A pointer rather than a plain member, so that SetUp and TearDown can create the app before
    // the base fixture starts and destroy it after the base fixture has ended.
    std::unique_ptr<eng::HeadlessApp> app_;
    testsupport::RecordingHost host_;
    // A counted reference, which keeps the played scene alive after another has replaced it.
    // Comparing its address with the running scene's is meaningful for that reason, and
    // `getFinishTime` and the like can still be read.
    eng::RefPtr<GameScene> scene_;
    testsupport::SavedSearchPaths searchPaths_;
    std::string savedApiBaseUrl_;
};

// Three pieces making a 4 x 2 picture in the middle of the board.
LevelData* threePieceLevel() {
    // The arguments are column, row, width, height and colour. The pieces fill columns 6 to 7, 8
    // and 9 in rows 8 and 9. The last two have the same outline and differ in colour only. Tests
    // that need the level again after frames have run hold it in a RefPtr.
    return makeLevel({rectPiece(6, 8, 2, 2, 10), rectPiece(8, 8, 1, 2, 4), rectPiece(9, 8, 1, 2, 14)});
}

// The middle of a node, in world points.
eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

TEST_F(PuzzleScene, PieceDraggedFromTheTraySnapsOntoItsCell) {
    play(threePieceLevel());
    Shape* shape = piece(0);
    ASSERT_TRUE(shape->isInDrawer());
    EXPECT_FLOAT_EQ(shape->getScale(), Shape::kScaleInDrawer);

    // Let go a few points off the cell centre: the piece still lands on the cell.
    dragBy(shape, deltaTo(shape, {6, 8}) + eng::Vec2(9.f, -7.f));

    // The release was 9 points right and 7 points below the exact place. Both are less than half
    // of a 42-point cell, so (6, 8) is still the nearest cell.
    EXPECT_TRUE(onBoard(shape));
    EXPECT_FALSE(shape->isInDrawer());
    EXPECT_EQ(shape->getLocation(), IVec2(6, 8));
    EXPECT_EQ(shape->getPosition(), shape->boardPosition({6, 8}));
    EXPECT_FLOAT_EQ(shape->getScale(), 1.f);
    EXPECT_EQ(scene_->getDrawer()->getShapes().size(), 2u);
    EXPECT_FALSE(shape->getDestHint()->isVisible());
    EXPECT_FALSE(scene_->isGameOver());
}

// Follows one long drag frame by frame instead of looking only at its end, so a piece that lags
// behind the pointer, or a landing hint that lags behind the piece, shows up in the frame where it
// happens.
TEST_F(PuzzleScene, DraggedPieceKeepsItsGripOnThePointerEveryFrameAndSnapsWithinASnapTime) {
    play(threePieceLevel());
    Shape* shape = piece(0);
    // Picked up from the tray: full size at once, lifted 100 points above the pointer over 0.1 s.
    const eng::Vec2 pointer = grabPoint(shape);
    const eng::Vec2 resting = shape->getWorldPosition();
    app_->touchDown(pointer);
    app_->tick();
    EXPECT_FLOAT_EQ(shape->getScale(), 1.f);
    // The grip is measured only after the lift has ended. During the lift the distance between
    // piece and pointer still changes, and a grip taken then would be wrong for the whole sweep.
    app_->advance(Shape::kLiftSeconds);
    EXPECT_NEAR((shape->getWorldPosition() - resting).y, Shape::kLiftInDrawer, 1e-3);
    const eng::Vec2 grip = shape->getWorldPosition() - pointer;

    // A mouse sweeping up and across the screen at 60 frames a second, a few moves per frame: after every
    // frame the piece is exactly where the pointer holds it.
    const eng::Vec2 target = shape->boardPosition({6, 8}) - grip;
    // `target` is the pointer position at which the held piece stands exactly on cell (6, 8): the
    // piece's place less the constant grip.
    const int frames = 30;
    for (int frame = 1; frame <= frames; ++frame) {
        for (int step = 1; step <= 3; ++step) {
            // Three moves per frame make 90 in all. The first is at t = (0 + 1/3) / 30 = 1/90, and
            // the third of each frame lands on frame / 30. That is the value the checks after the
            // tick compare with, so the last move before a frame decides what it shows.
            float t = (float(frame - 1) + float(step) / 3.f) / float(frames);
            app_->touchMove(pointer + (target - pointer) * t);
        }
        app_->tick();
        // Taking the grip off the piece's place gives back the pointer position that the piece
        // stands for, which can be compared directly with the point on the line.
        eng::Vec2 held = shape->getWorldPosition() - grip;
        ASSERT_NEAR(held.x, (pointer + (target - pointer) * (float(frame) / frames)).x, 1e-2) << frame;
        ASSERT_NEAR(held.y, (pointer + (target - pointer) * (float(frame) / frames)).y, 1e-2) << frame;
        // The sweep starts over the tray, where a drop would not go to a cell, so the landing hint
        // is checked only from the frame in which the piece has left the tray.
        if (!shape->isLocatedInDrawer()) {
            // Over the board the landing hint always shows the cell the piece would snap to.
            ASSERT_TRUE(shape->getDestHint()->isVisible());
            EXPECT_EQ(shape->getDestHint()->getPosition(), shape->boardPosition(shape->getDest())) << frame;
        }
    }
    EXPECT_EQ(shape->getDest(), IVec2(6, 8));

    // Let go a little off the cell: it slides onto the cell in the snap time and stays there.
    app_->touchMove(target + eng::Vec2(12.f, -9.f));
    app_->touchUp(target + eng::Vec2(12.f, -9.f));
    // One frame more than the snap time, because the slide ends in the first frame at or past its
    // duration. The release is off by 12 and 9 points, again less than half a cell.
    app_->advance(Shape::kSnapSeconds + 1.0 / 60);
    EXPECT_EQ(shape->getPosition(), shape->boardPosition({6, 8}));
    // Looks again half a second later, so that an action still running after the slide, such as
    // what is left of the lift, would be seen moving the piece off its cell.
    app_->advance(0.5);
    EXPECT_EQ(shape->getPosition(), shape->boardPosition({6, 8}));
}

// Each round adds one more taken cell in the order of the search, so the landing cell shows which
// candidate comes next. The single-cell piece belongs at (10, 10), far from the aim, so no round
// solves the puzzle by accident.
TEST_F(PuzzleScene, LandingCellIsTheFirstFreeOfCentreLeftRightUpDown) {
    // A one-cell piece aimed at (4, 5) beside a blocker already on the board.
    using testsupport::TestPiece;
    const struct {
        TestPiece blocker;
        IVec2 lands;
    } cases[] = {
        {{{4, 5, {3}}}, {3, 5}},                                        // centre taken: left
        {{{3, 5, {3}}, {4, 5, {3}}}, {5, 5}},                           // and left: right
        {{{3, 5, {3}}, {4, 5, {3}}, {5, 5, {3}}}, {4, 6}},              // and right: up
        {{{3, 5, {3}}, {4, 5, {3}}, {5, 5, {3}}, {4, 6, {3}}}, {4, 4}}, // and up: down
    };
    for (const auto& c : cases) {
        app_->runScene(eng::Scene::create());
        play(makeLevel({c.blocker, rectPiece(10, 10, 1, 1, 5)}));
        // Dropping the blocker at its own offset puts its cells on the very coordinates listed in
        // the table.
        dragToCell(piece(0), piece(0)->getData()->offset);
        ASSERT_TRUE(onBoard(piece(0)));
        dragToCell(piece(1), {4, 5});
        EXPECT_EQ(piece(1)->getLocation(), c.lands) << int(c.lands.x) << ", " << int(c.lands.y);
    }
}

TEST_F(PuzzleScene, ReleaseWithAllFiveCandidatesTakenReturnsToThePreviousCell) {
    // A plus around (5, 5) blocks the centre and its four neighbours.
    play(makeLevel(
        {{{5, 4, {3}}, {4, 5, {3}}, {5, 5, {3}}, {6, 5, {3}}, {5, 6, {3}}}, rectPiece(9, 9, 1, 1, 5)}));
    // (4, 4) is the lower-left corner of the plus's bounding box, not one of its cells: its
    // smallest column and its smallest row are both 4. Placed there, the plus covers (5, 5) and
    // the four cells around it.
    dragToCell(piece(0), {4, 4});
    dragToCell(piece(1), {9, 9});
    ASSERT_EQ(piece(1)->getLocation(), IVec2(9, 9));

    dragToCell(piece(1), {5, 5});
    EXPECT_EQ(piece(1)->getLocation(), IVec2(9, 9));
    EXPECT_EQ(piece(1)->getPosition(), piece(1)->boardPosition({9, 9}));

    // From the tray a piece with nowhere to land goes back to the tray.
    app_->runScene(eng::Scene::create());
    play(makeLevel(
        {{{5, 4, {3}}, {4, 5, {3}}, {5, 5, {3}}, {6, 5, {3}}, {5, 6, {3}}}, rectPiece(9, 9, 1, 1, 5)}));
    dragToCell(piece(0), {4, 4});
    // The piece has not been on the board yet, so there is no earlier cell to return to. The
    // search tries (5, 5), (4, 5), (6, 5), (5, 6) and (5, 4), finds all of them covered by the
    // plus, and the tray is what remains.
    dragToCell(piece(1), {5, 5});
    EXPECT_TRUE(piece(1)->isInDrawer());
}

TEST_F(PuzzleScene, DragStopsAtTheBottomOfTheScreenAndBelowTheTop) {
    play(threePieceLevel());
    Shape* shape = piece(0);
    dragToCell(shape, {6, 8});
    const float top = eng::Director::getInstance()->getVisibleSize().height;

    const eng::Vec2 pointer = grabPoint(shape);
    app_->touchDown(pointer);
    app_->advance(0.15);
    // Read after the lift, so that the lift itself is not taken for a movement caused by one of
    // the cases.
    eng::Vec2 start = shape->getPosition();
    // World height of the piece's lower edge while it is held. The limits apply to this edge: a
    // move by -bottom puts it at exactly 0, which is allowed, and one point further is refused. At
    // the top, an edge at 1334 - 120 + 1 = 1215 is refused.
    const float bottom = shape->convertToWorldSpace({0.f, 0.f}).y;
    const struct {
        eng::Vec2 delta;
        bool moves;
    } cases[] = {
        {{0.f, -bottom - 1.f}, false},              // bottom edge below the screen
        {{0.f, -bottom}, true},                     // bottom edge on the screen's bottom
        {{0.f, top - 120.f - bottom + 1.f}, false}, // higher than 120 points under the top
        {{300.f, 0.f}, true},                       // sideways is never refused
    };
    for (const auto& c : cases) {
        // Each move starts from the piece's resting place.
        shape->setPosition(start);
        // The pointer is already here, so this move has no length and leaves the piece at `start`.
        // The move after it is then exactly `c.delta` long, whatever the case before did.
        app_->touchMove(pointer);
        app_->touchMove(pointer + c.delta);
        EXPECT_EQ(shape->getPosition() != start, c.moves) << c.delta.x << ", " << c.delta.y;
        app_->touchMove(pointer);
    }
    app_->touchUp(pointer);
}

TEST_F(PuzzleScene, QuickTapOnAPlacedPieceSendsItBackToTheTray) {
    play(threePieceLevel());
    Shape* shape = piece(1);
    dragToCell(shape, {8, 8});
    ASSERT_TRUE(onBoard(shape));

    // Released 0.05 s after the touch began, even though it moved.
    eng::Vec2 at = grabPoint(shape);
    // The 0.05 s here and the 0.15 s that `dragBy` holds a piece lie on either side of the game's
    // limit for a tap. Time decides, not distance: the pointer travels 60 points up before it is
    // released and the piece still goes back to the tray.
    app_->touchDown(at);
    app_->advance(0.05);
    app_->touchMove(at + eng::Vec2(0.f, 60.f));
    app_->touchUp(at + eng::Vec2(0.f, 60.f));
    app_->advance(0.3);

    EXPECT_TRUE(shape->isInDrawer());
    EXPECT_EQ(scene_->getDrawer()->getShapes().size(), 3u);
    EXPECT_FLOAT_EQ(shape->getScale(), Shape::kScaleInDrawer);
}

TEST_F(PuzzleScene, PieceDroppedOverTheTrayGoesWhereItWasDropped) {
    play(threePieceLevel());
    ShapeDrawer* drawer = scene_->getDrawer();
    // A copy of the starting order. The drops below change the drawer's own list, and the
    // expectations are written in terms of where each piece began.
    std::vector<Shape*> order = drawer->getShapes();
    Shape* last = order[2];

    // Between the first two.
    float between = (order[0]->getPositionX() + order[1]->getPositionX()) / 2;
    // Only x is given. The lift raises the piece by itself, and the point of release is still over
    // the tray, so the drop is sorted in among the tray's pieces instead of landing on the board.
    dragBy(last, {between - last->getPositionX(), 0.f});
    EXPECT_EQ(drawer->getShapes(), (std::vector<Shape*>{order[0], last, order[1]}));

    // Left of all of them: first.
    dragBy(last, {drawer->getShapes()[0]->getPositionX() - 20.f - last->getPositionX(), 0.f});
    EXPECT_EQ(drawer->getShapes(), (std::vector<Shape*>{last, order[0], order[1]}));
    // Laid out again from the left edge.
    EXPECT_FLOAT_EQ(last->getPositionX(), 30.f + last->getContentSize().width * Shape::kScaleInDrawer / 2);

    // A piece taken back from the board lands there too.
    dragToCell(order[1], order[1]->getData()->offset);
    ASSERT_TRUE(onBoard(order[1]));
    // Twenty points left of the first piece's centre is enough to be placed before it. Two pieces
    // are in the tray now, since `order[1]` lies on the board.
    float left = drawer->getShapes()[0]->getPositionX() - 20.f;
    eng::Vec2 dropAt(left, ShapeDrawer::getTrayHeight() / 2);
    dragBy(order[1], dropAt - (order[1]->getWorldPosition() + eng::Vec2(0.f, Shape::kLiftOnBoard)));
    EXPECT_EQ(drawer->getShapes().front(), order[1]);
}

TEST_F(PuzzleScene, SolvedWhenEveryPieceLiesOnThePictureEvenWithLookAlikesSwapped) {
    // Two dominoes of the same outline and different colours, and a third piece.
    play(makeLevel({rectPiece(4, 6, 2, 1, 10), rectPiece(4, 8, 2, 1, 4), rectPiece(8, 6, 1, 3, 9)}));
    // Each domino goes to the other's home. The seven cells of the picture end up covered all the
    // same, and that is what ends the game. `isShapeInPlace` asks the stricter question whether a
    // piece lies at its own offset, which is why it is false for both dominoes in a solved puzzle.
    dragToCell(piece(0), {4, 8});
    dragToCell(piece(1), {4, 6});
    EXPECT_FALSE(scene_->isGameOver()) << "a piece is still in the tray";
    dragToCell(piece(2), {8, 6});

    EXPECT_TRUE(scene_->isGameOver());
    EXPECT_FALSE(scene_->isShapeInPlace(piece(0)));
    EXPECT_FALSE(scene_->isShapeInPlace(piece(1)));
    EXPECT_TRUE(scene_->isShapeInPlace(piece(2)));
}

TEST_F(PuzzleScene, NotSolvedWhileAPieceLiesOffThePicture) {
    play(threePieceLevel());
    dragToCell(piece(0), {6, 8});
    dragToCell(piece(1), {8, 8});
    // The picture ends at column 9, so this drop leaves (9, 8) and (9, 9) empty. An empty tray
    // alone does not make the puzzle solved.
    dragToCell(piece(2), {12, 8}); // off the picture
    EXPECT_FALSE(scene_->isGameOver());
    // The last drop solves it; the hint button, fading away, spends nothing when pressed now.
    const int hints = HintStore::getInstance().getHints();
    // The steps of `dragBy` are written out here because its closing 0.3 s would pass before the
    // tap on the hint button. With a single tick after the release the button is still fading,
    // which is the moment of interest.
    const eng::Vec2 from = grabPoint(piece(2));
    const eng::Vec2 to = from + deltaTo(piece(2), {9, 8});
    app_->touchDown(from);
    app_->advance(0.15);
    app_->touchMove(to);
    app_->tick();
    app_->touchUp(to);
    app_->tick();
    EXPECT_TRUE(scene_->isGameOver());
    app_->tap(centreOf(scene_->getChildByTag(BasicGame::kTagHintButton)));
    EXPECT_EQ(HintStore::getInstance().getHints(), hints);
    EXPECT_EQ(scene_->getHintShape(), nullptr);
    app_->advance(0.3);
    // Touches on the board are ignored once solved.
    app_->touchDown(grabPoint(piece(2)));
    app_->tick();
    EXPECT_EQ(scene_->getSelectedShape(), nullptr);
    app_->touchUp(grabPoint(piece(2)));
}

TEST_F(PuzzleScene, PlayTimeCountsUntilSolved) {
    play(threePieceLevel());
    app_->advance(2.0);
    solve();
    float solvedAt = scene_->getFinishTime();
    // The two seconds before the first drag are in the time, and the drags add to it. The later
    // comparison is for the same value, so not even a frame may be counted after the last piece
    // has landed.
    EXPECT_GT(solvedAt, 2.f);
    app_->advance(3.0);
    EXPECT_FLOAT_EQ(scene_->getFinishTime(), solvedAt);
}

// The sprite frame shown by a piece's cell.
const eng::SpriteFrame* shownFrame(const Shape* shape, size_t cell) {
    // Frames are compared by address: a sprite showing a colour is expected to hold the very
    // object that the cache returns under that colour's name.
    return shape->getCellSprites().at(cell)->getSpriteFrame();
}
const eng::SpriteFrame* colorFrame(int color) {
    return eng::SpriteFrameCache::getInstance().getSpriteFrameByName(getColorRes(color));
}

TEST_F(PuzzleScene, FramesCycleEverySpeedSecondsWhileTrayPiecesStayOnFrameZero) {
    // Each piece's one cell blinks 3 -> 10 -> 4.
    play(makeLevel({{{5, 5, {3, 10, 4}}}, {{7, 5, {3, 10, 4}}}}, 0.5f));
    ASSERT_EQ(scene_->getFrameCount(), 3);
    dragToCell(piece(0), {5, 5});
    // Every half second holds exactly one tick, wherever it starts.
    int start = scene_->getAnimationFrame();
    const int colors[] = {3, 10, 4};
    for (int step = 1; step <= 4; ++step) {
        app_->advance(0.5);
        int frame = (start + step) % 3;
        EXPECT_EQ(scene_->getAnimationFrame(), frame) << step;
        EXPECT_EQ(shownFrame(piece(0), 0), colorFrame(colors[frame])) << "board piece, step " << step;
        EXPECT_EQ(shownFrame(piece(1), 0), colorFrame(3)) << "tray piece, step " << step;
    }

    // A still picture starts no animation.
    app_->runScene(eng::Scene::create());
    play(threePieceLevel());
    EXPECT_FALSE(scene_->isScheduled("animation"));
}

TEST_F(PuzzleScene, SomeChannelsAnimateOnlyOnceSolved) {
    const struct {
        const char* channel;
        bool duringPlay;
    } cases[] = {{"TAP", false}, {"C3839", false}, {"C4399", false}, {"TAPX", true}, {"", true}};
    for (const auto& c : cases) {
        // The channel is set before the scene is created, so that the scene finds it however early
        // it asks. "TAPX" among the cases shows that the name must match as a whole and not merely
        // begin with "TAP".
        host_.setText("getChannel", c.channel);
        app_->runScene(eng::Scene::create());
        play(makeLevel({{{5, 5, {3, 10, 4}}}, {{6, 5, {3, 10, 4}}}}));
        EXPECT_EQ(scene_->isScheduled("animation"), c.duringPlay) << c.channel;
        solve();
        // For the first three channels, solving is what starts the animation. For the others this
        // checks that solving does not stop it.
        EXPECT_TRUE(scene_->isScheduled("animation")) << c.channel;
    }
}

// The picture may take up 524 points across and 588 points up. At 16 x 18 cells it measures 672 x
// 756: the width would allow 0.780 and the height 0.778, and the smaller one counts. At 16 x 2 the
// width decides, 524 / 672. A 4 x 4 picture, 168 points wide, could be enlarged about three times
// but stays at 1.
TEST_F(PuzzleScene, ZoomFitsThePictureAboveTheCentreWithoutEnlargingIt) {
    const struct {
        int w, h;
        float scale;
    } cases[] = {{4, 4, 1.f}, {16, 18, 588.f / (18 * 42.f)}, {16, 2, 524.f / (16 * 42.f)}};
    for (const auto& c : cases) {
        app_->runScene(eng::Scene::create());
        // Two pieces, the bottom row and everything above it, cover the whole w x h rectangle, so
        // the picture's bounds are exactly the size in the table.
        play(makeLevel({rectPiece(0, 0, c.w, 1, 4), rectPiece(0, 1, c.w, c.h - 1, 9)}));
        solve();
        app_->advance(1.0);
        eng::Node* board = scene_->getBoard();
        EXPECT_NEAR(board->getScale(), c.scale, 1e-4) << c.w << " x " << c.h;
        // The picture's centre ends 245 points above the screen's centre.
        eng::Rect r = scene_->getLevel()->getBounds().toGL();
        eng::Vec2 centre = board->convertToWorldSpace({r.midX(), r.midY()});
        EXPECT_NEAR(centre.x, 375.f, 0.01f);
        EXPECT_NEAR(centre.y, 667.f + 245.f, 0.01f);
    }
}

// "Game_clear_N" marks the exact counts 1, 3 and 5 among the cases, while "Game_clear_gt_5" is
// already sent at 5 and keeps coming afterwards. Both depend on the number of finished levels
// after the clear has been recorded, so the cases run in rising order on one stored count.
TEST_F(PuzzleScene, FirstClearAnalyticsFollowTheFinishCount) {
    ASSERT_EQ(StateManager::getInstance().getFinishCount(), 0);
    LevelData* picture = threePieceLevel();
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({11, 12, 13, 14, 15, 16}, *picture));
    const struct {
        int count; // finished levels after this clear
        std::vector<std::string> milestones;
    } cases[] = {
        {1, {"Game_clear_1"}},
        {3, {"Game_clear_3"}},
        {5, {"Game_clear_5", "Game_clear_gt_5"}},
        {6, {"Game_clear_gt_5"}},
    };
    int filler = 900;
    for (const auto& c : cases) {
        // Brings the count to one below the wanted number, so that the clear itself completes it.
        // After the first case one filler takes the count from 1 to 2 and the clear makes it 3.
        // The last case needs no filler, as 5 levels are finished by then. The filler ids start at
        // 900, away from the ids 101 to 106 being played.
        while (StateManager::getInstance().getFinishCount() < c.count - 1)
            StateManager::getInstance().setFinishTime(filler++, 30);
        LevelData* level = source->getLevels()[1].get();
        level->id = 100 + c.count; // not finished before
        app_->runScene(eng::Scene::create());
        play(level);
        app_->advance(1.0);
        // Entering the puzzle has reported events of its own. They are dropped here, so that the
        // list below holds only what the clear sends.
        host_.clear();
        solve();
        std::vector<std::string> expected = {"Game_Clear", "Stage_clear"};
        expected.insert(expected.end(), c.milestones.begin(), c.milestones.end());
        EXPECT_EQ(host_.events(), expected) << c.count;
        EXPECT_EQ(host_.callsNamed("onEvent").front().args,
                  (std::vector<std::string>{"Game_Clear", "src", "Builtin"}));
        EXPECT_EQ(host_.callsNamed("finishLevel").at(0).args, (std::vector<std::string>{"1"}));
        EXPECT_TRUE(scene_->isFirstClear());
        // The clear is recorded with its whole seconds.
        EXPECT_FLOAT_EQ(StateManager::getInstance().getFinishTime(level->id),
                        float(int(scene_->getFinishTime())));
    }
    // Clearing a finished level again: no first-clear milestone.
    app_->runScene(eng::Scene::create());
    // The level still has the id 106 from the last round and is therefore finished already. The
    // count stays at 6, so the milestone that depends on the count alone is sent again, while
    // `isFirstClear` is false.
    play(source->getLevels()[1].get());
    app_->advance(1.0);
    host_.clear();
    solve();
    EXPECT_FALSE(scene_->isFirstClear());
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"Game_Clear", "Stage_clear", "Game_clear_gt_5"}));
}

TEST_F(PuzzleScene, ATrialPlayReportsItsClearButNoFinishMilestone) {
    // With 1 or 6 levels finished, a first clear would send "Game_clear_1" or "Game_clear_gt_5"; a trial
    // play of a drawing (of the player's list, not in it yet) records no finish, so it sends neither.
    eng::RefPtr<LevelDataSource> mine(LevelDataSource::create(LevelDataSourceType::Mine));
    int filler = 900;
    for (int finished : {1, 6}) {
        while (StateManager::getInstance().getFinishCount() < finished)
            StateManager::getInstance().setFinishTime(filler++, 30);
        eng::RefPtr<LevelData> trial(threePieceLevel());
        trial->id = 0;
        trial->isTestPlay = true;
        // The level is linked to the list without being appended to it. That is enough for the
        // event to name "Mine" as its source.
        trial->source = mine.get();
        app_->runScene(eng::Scene::create());
        play(trial.get());
        app_->advance(1.0);
        host_.clear();
        solve();
        EXPECT_EQ(host_.events(), (std::vector<std::string>{"Game_Clear"})) << finished;
        EXPECT_EQ(host_.callsNamed("onEvent").front().args,
                  (std::vector<std::string>{"Game_Clear", "src", "Mine"}));
        // Two things are shown by the unchanged count: the trial was not recorded, and the missing
        // "Stage_clear" is not due to a count that happens to have no milestone.
        EXPECT_EQ(StateManager::getInstance().getFinishCount(), finished);
    }
}

TEST_F(PuzzleScene, EnteringAPackagedLevelIsReported) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2, 3}, *picture));
    play(source->getLevels()[2].get());
    // The title counts stages from one, but the host is told the index in the list, which starts
    // at zero: the third level is "STAGE - 3" and "2".
    EXPECT_EQ(scene_->getTitle(), "STAGE - 3");
    EXPECT_EQ(host_.callsNamed("beginLevel").at(0).args, (std::vector<std::string>{"2"}));
    EXPECT_EQ(host_.callsNamed("onScreenView").at(0).args, (std::vector<std::string>{"game"}));
    EXPECT_EQ(host_.callsNamed("onEvent").at(0).args,
              (std::vector<std::string>{"Game_Enter", "src", "Builtin"}));
}

TEST_F(PuzzleScene, LeavingUnsolvedReportsWhetherAHintWasAffordable) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2}, *picture));
    const struct {
        int hints, coins;
        const char* hasHint;
    } cases[] = {{0, 50, "Y"}, {0, 49, "N"}, {1, 0, "Y"}};
    for (const auto& c : cases) {
        // Hints and coins are set before the scene is built. One hint costs 50 coins, so 50 coins
        // and no hint still count as being able to pay, and 49 do not. A single hint is enough
        // without any coins.
        SecureSettings::setInt(SecureSettings::kHints, c.hints);
        SecureSettings::setInt(SecureSettings::kCoinsV2, c.coins);
        app_->runScene(eng::Scene::create());
        play(source->getLevels()[1].get());
        host_.clear();
        // `back` leaves at once. The question whether to quit belongs to the back key and the back
        // button, which other tests press.
        scene_->back();
        EXPECT_EQ(
            host_.callsNamed("onEvent").at(0).args,
            (std::vector<std::string>{"Game_Cancel", "src", "Builtin", "idx", "1", "hasHint", c.hasHint}))
            << c.hints << " hints, " << c.coins << " coins";
        EXPECT_EQ(host_.callsNamed("failLevel").at(0).args, (std::vector<std::string>{"1"}));
    }
}

// The button showing `text` anywhere below `node`, or null.
KPQButton* findButton(eng::Node* node, const std::string& text) {
    // Depth first, the node itself before its children, and the first match is returned even if it
    // is hidden. The text must be equal as a whole. An empty text therefore finds the first button
    // without a caption, and callers check visibility themselves when it matters.
    if (auto* button = dynamic_cast<KPQButton*>(node); button && button->getText() == text)
        return button;
    for (const auto& child : node->getChildren())
        if (KPQButton* found = findButton(child.get(), text))
            return found;
    return nullptr;
}

TEST_F(PuzzleScene, BackAsksFirstAndQuitLeaves) {
    bool homeShown = false;
    // The puzzle was started directly, with no screen below it on the stack, so leaving it has to
    // ask the factory for a home scene. The flag tells that this happened.
    SceneStack::setHomeFactory([&homeShown] {
        homeShown = true;
        return eng::Scene::create();
    });
    play(threePieceLevel());
    host_.clear();

    // Cancel keeps the game.
    app_->pressBack();
    app_->advance(0.5);
    KPQButton* cancel = findButton(scene_.get(), "CANCEL");
    ASSERT_TRUE(cancel) << "the question is shown";
    app_->tap(centreOf(cancel));
    // Gives the dialog time to go away, so that the searches below do not find the buttons of a
    // question already answered.
    app_->advance(0.5);
    EXPECT_FALSE(homeShown);
    EXPECT_EQ(app_->runningScene(), scene_.get());
    EXPECT_TRUE(host_.events().empty());

    // The back button asks the same; "QUIT" leaves.
    KPQButton* backButton = findButton(scene_.get(), "");
    ASSERT_TRUE(backButton);
    app_->tap(centreOf(backButton));
    app_->advance(0.5);
    KPQButton* quit = findButton(scene_.get(), "QUIT");
    ASSERT_TRUE(quit);
    app_->tap(centreOf(quit));
    app_->advance(0.5);
    EXPECT_TRUE(homeShown);
    EXPECT_EQ(host_.events(), std::vector<std::string>{"Game_Cancel"});
}

TEST_F(PuzzleScene, ContinueAfterASolveGoesBackWhereThereIsNoNextLevel) {
    bool homeShown = false;
    SceneStack::setHomeFactory([&homeShown] {
        homeShown = true;
        return eng::Scene::create();
    });
    // Levels of a server list, of the daily puzzles and of no list at all have no next level.
    const LevelDataSourceType origins[] = {LevelDataSourceType::Trending, LevelDataSourceType::Daily,
                                           LevelDataSourceType::Unknown};
    // Each origin gets an id of its own, 700 plus the origin's number, so each round is a first
    // clear. For `Unknown` there is no list, and the level is played by itself.
    for (LevelDataSourceType origin : origins) {
        eng::RefPtr<LevelDataSource> list(
            origin == LevelDataSourceType::Unknown ? nullptr : LevelDataSource::create(origin));
        eng::RefPtr<LevelData> level(threePieceLevel());
        level->id = 700 + int(origin);
        if (list)
            list->append(level.get());
        homeShown = false;
        // A new dog each time: three first clears would complete its level and its return dialog would
        // cover the result screen.
        PetData::unload();
        // Work still queued in the pool is finished before the file is removed. A write that came
        // later could put the old pet back.
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        eng::FileUtils::getInstance().remove(eng::FileUtils::getInstance().getWritablePath() +
                                             PetData::kFileName);
        app_->runScene(eng::Scene::create());
        // The level is asked from its list, so what is played is the one the list holds.
        play(list ? list->findById(level->id) : level.get());
        solve();
        host_.clear();
        GameOverLayer* results = scene_->getGameOverLayer();
        ASSERT_TRUE(results);
        KPQButton* next = results->getContinueButton();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->getText(), "CONTINUE");
        // The button exists as soon as the puzzle is solved but is shown only when the result
        // screen has come in. The tap further down has to wait those three seconds, otherwise
        // there would be nothing visible to press.
        EXPECT_FALSE(next->isVisible());
        app_->advance(3.0);
        ASSERT_TRUE(next->isVisible());
        // The help buttons are gone from the solved screen.
        EXPECT_FALSE(scene_->getChildByTag(BasicGame::kTagHintButton)->isVisible());
        EXPECT_FALSE(scene_->getChildByTag(BasicGame::kTagPreviewButton)->isVisible());
        app_->tap(centreOf(next));
        app_->advance(0.5);
        EXPECT_TRUE(homeShown) << getDataSourceName(origin);
        EXPECT_EQ(host_.events(), std::vector<std::string>{"Stage_clear_continue"});
        EXPECT_NE(app_->runningScene(), scene_.get());
    }
}

TEST_F(PuzzleScene, FirstPackagedLevelGuidesWithHintsThatComeByThemselves) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2}, *picture));
    play(source->getLevels()[0].get());
    ShapeDrawer* drawer = scene_->getDrawer();
    Shape* hinted = scene_->getHintShape();
    ASSERT_TRUE(hinted);
    // The guide starts with the first piece in the tray. While its hint is up no second one can be
    // asked for, which is what `canShowHint` says.
    EXPECT_EQ(hinted, drawer->getShapes().front());
    EXPECT_FALSE(scene_->canShowHint());
    // The translucent copy sits on the piece's place; the finger shows the way.
    ASSERT_TRUE(scene_->getHintNode());
    EXPECT_EQ(scene_->getHintNode()->getPosition(), hinted->getData()->offset.toGL());
    EXPECT_TRUE(scene_->getHintFinger());

    // Another piece of the tray cannot be taken meanwhile.
    Shape* other = drawer->getShapes()[1];
    app_->touchDown(grabPoint(other));
    // Checked while the touch is still down. After the release `getDraggedShape` could be null for
    // the ordinary reason that the drag is over.
    EXPECT_EQ(drawer->getDraggedShape(), nullptr);
    app_->touchUp(grabPoint(other));

    // Putting the hinted piece in place ends the hint, and the next one comes at once.
    dragToCell(hinted, hinted->getData()->offset);
    // The hinted piece has left the tray, so the tray's front is now another piece, and the next
    // hint is about that one. No button was pressed in between.
    EXPECT_NE(scene_->getHintShape(), hinted);
    EXPECT_EQ(scene_->getHintShape(), drawer->getShapes().front());
    // The guided level's hints are free: nothing is reported.
    EXPECT_TRUE(host_.callsNamed("useItem").empty());
}

TEST_F(PuzzleScene, HintSendsBackEveryPieceInTheWay) {
    // The 4 x 1 bar belongs at (4, 6); two single cells put there first are in its way.
    play(makeLevel({rectPiece(4, 6, 4, 1, 10), rectPiece(4, 8, 1, 1, 4), rectPiece(6, 8, 1, 1, 5)}));
    // The bar covers (4, 6) to (7, 6). One single cell is put on its first cell and the other on
    // its third, so a search that stopped at the first obstacle would leave the second one lying
    // there.
    dragToCell(piece(1), {4, 6});
    dragToCell(piece(2), {6, 6});
    ASSERT_TRUE(onBoard(piece(1)) && onBoard(piece(2)));
    host_.clear();
    scene_->showHint();
    EXPECT_EQ(scene_->getHintShape(), piece(0));
    EXPECT_TRUE(piece(1)->isInDrawer());
    EXPECT_TRUE(piece(2)->isInDrawer());
    // The hinted piece keeps the front of the tray.
    EXPECT_EQ(scene_->getDrawer()->getShapes().front(), piece(0));
    // `events` lists the names of analytics events only. The spent hint is reported through a
    // separate host call, `useItem`, and is looked up under that name.
    EXPECT_EQ(host_.events(), std::vector<std::string>{"hint"});
    EXPECT_EQ(host_.callsNamed("useItem").at(0).args, (std::vector<std::string>{"hint", "1", "50"}));
}

TEST_F(PuzzleScene, TrayIsAsWideAsItsPiecesAndGapsAndAtLeastTheScreen) {
    // Pieces 84, 126 and 42 points wide.
    play(makeLevel({rectPiece(0, 0, 2, 1, 3), rectPiece(2, 0, 3, 1, 4), rectPiece(5, 0, 1, 1, 5)}));
    ShapeDrawer* drawer = scene_->getDrawer();
    // Pieces in the tray are drawn at 0.85 of their size: 84, 126 and 42 points become 71.4, 107.1
    // and 35.7. With four gaps of 30 the content is 334.2 points wide. That is less than the
    // screen, so the scrolling area is 750 points and no thumb is needed.
    EXPECT_NEAR(drawer->computeContentWidth(), 30 + 71.4 + 30 + 107.1 + 30 + 35.7 + 30, 1e-3);
    EXPECT_FLOAT_EQ(drawer->getInnerContainerSize().width, 750.f);
    EXPECT_FALSE(drawer->getThumb()->isVisible());

    // Fourteen 3-cell bars overflow the screen: the thumb shows and follows the scroll.
    std::vector<testsupport::TestPiece> bars;
    for (int i = 0; i < 14; ++i)
        bars.push_back(rectPiece(0, i, 3, 1, 4));
    app_->runScene(eng::Scene::create());
    play(makeLevel(bars));
    drawer = scene_->getDrawer();
    // 14 bars of 107.1 points and 15 gaps of 30 make 1949.4 points, well over the screen's 750.
    // The thumb's position then runs from 0 at the left end to 574 at the right end.
    float width = 14 * (0.85f * 126) + 15 * 30;
    EXPECT_NEAR(drawer->getInnerContainerSize().width, width, 1e-3);
    ASSERT_TRUE(drawer->getThumb()->isVisible());
    EXPECT_FLOAT_EQ(drawer->getThumb()->getPositionX(), 0.f);
    drawer->jumpToRight();
    EXPECT_NEAR(drawer->getThumb()->getPositionX(), 750.f - 176.f, 1e-3);
}

TEST_F(PuzzleScene, TouchOnTheTrayBesidePiecesScrollsIt) {
    std::vector<testsupport::TestPiece> bars;
    for (int i = 0; i < 14; ++i)
        bars.push_back(rectPiece(0, i, 3, 1, 4));
    play(makeLevel(bars));
    ShapeDrawer* drawer = scene_->getDrawer();
    // Between two pieces, below them and above the preview button in the corner.
    eng::Vec2 from(30.f + 0.85f * 126 + 15.f, 150.f);
    // The drag starts at x = 152.1, the middle of the gap after the first bar: 30 + 107.1 + 15. A
    // start on a bar would pick that bar up instead of scrolling.
    app_->drag(from, from - eng::Vec2(200.f, 0.f));
    app_->advance(1.0);
    // A loose limit on purpose: the pointer moves 200 points, but where the scroll comes to rest
    // also depends on how the tray handles the start and the end of a drag.
    EXPECT_LT(drawer->getInnerContainerPosition().x, -100.f);
    EXPECT_EQ(drawer->getShapes().size(), 14u);
    EXPECT_EQ(drawer->getDraggedShape(), nullptr);
}

// The first child of `node` of type T, or null.
template <typename T>
T* findChild(eng::Node* node) {
    // Looks at direct children only, unlike `findButton`. That suits dialogs and layers, which are
    // added straight to the scene. Derived types match as well, because of the dynamic_cast.
    for (const auto& child : node->getChildren())
        if (auto* found = dynamic_cast<T*>(child.get()))
            return found;
    return nullptr;
}

TEST_F(PuzzleScene, HintButtonShowsTheCostAndPaysWithAHintThenCoinsThenAVideo) {
    const struct {
        int hints, coins;
        const char* text;
        bool coinIcon, videoIcon;
        int hintsAfter, coinsAfter;
    } cases[] = {
        {2, 0, "x2", false, false, 1, 0},
        {0, 50, "50", true, false, 0, 0},
        {0, 49, "FREE", false, true, 0, 49},
    };
    // One row for each way to pay, in the order the game tries them: a stored hint, then 50 coins,
    // then a video. In the last row 49 coins are one short and must still be there afterwards.
    for (const auto& c : cases) {
        SecureSettings::setInt(SecureSettings::kHints, c.hints);
        SecureSettings::setInt(SecureSettings::kCoinsV2, c.coins);
        app_->runScene(eng::Scene::create());
        play(threePieceLevel());
        auto* button = dynamic_cast<HintButton*>(scene_->getChildByTag(BasicGame::kTagHintButton));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->getPosition(), eng::Vec2(750.f - 106.f, 60.f));
        EXPECT_EQ(button->getText(), c.text) << c.hints << " hints, " << c.coins << " coins";
        EXPECT_EQ(button->getChildByTag(HintButton::kTagCoinIcon) != nullptr, c.coinIcon) << c.text;
        EXPECT_EQ(button->getChildByTag(HintButton::kTagVideoIcon) != nullptr, c.videoIcon) << c.text;

        host_.clear();
        app_->tap(centreOf(button));
        EXPECT_EQ(HintStore::getInstance().getHints(), c.hintsAfter) << c.text;
        EXPECT_EQ(CoinManager::shared().getCoins(), c.coinsAfter) << c.text;
        // With a payment the hint appears at once and no ad is asked for. Without one the tap only
        // starts the video, and the hint waits for its outcome.
        const bool paid = c.hints > 0 || c.coins >= 50;
        EXPECT_EQ(scene_->getHintShape() != nullptr, paid) << c.text;
        EXPECT_EQ(host_.callsNamed("showAd").size(), paid ? 0u : 1u) << c.text;
        EXPECT_EQ(host_.events().back(), "Stage_hint_click");
        // Spending the last hint or coins shows the next cost at once.
        if (c.hints == 0 && c.coins == 50) {
            EXPECT_EQ(button->getText(), "FREE");
        }
    }

    // The video: closed early gives nothing; watched to the end shows the hint.
    ASSERT_EQ(host_.callsNamed("showAd").at(0).args, std::vector<std::string>{"3"});
    // The scene from the last row is still running and its video has not been answered yet. The
    // steps from here on continue that same request.
    testsupport::answerRewardVideo(false);
    EXPECT_EQ(scene_->getHintShape(), nullptr);
    EXPECT_EQ(host_.events().back(), "Reward_ad_cancel");
    app_->tap(centreOf(scene_->getChildByTag(BasicGame::kTagHintButton)));
    host_.clear();
    testsupport::answerRewardVideo(true);
    EXPECT_TRUE(scene_->getHintShape());
    // The order matters: the hint is given between the reward and the closing events, so "hint"
    // stands in the middle of the list.
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"Stage_hint_video_show", "Hint_reward_get", "hint",
                                                        "Stage_hint_video_finish", "Reward_ad_finish"}));
    // A hint is showing: the button gives no second one.
    host_.clear();
    app_->tap(centreOf(scene_->getChildByTag(BasicGame::kTagHintButton)));
    EXPECT_TRUE(host_.callsNamed("showAd").empty());
    // Pressing the button while a hint is up does nothing at all, not even the click event that an
    // ordinary press reports.
    EXPECT_TRUE(host_.events().empty());
}

// Whether some label below `node` shows `text`.
bool showsText(eng::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<eng::Label*>(node); label && label->getString() == text)
        return true;
    for (const auto& child : node->getChildren())
        if (showsText(child.get(), text))
            return true;
    return false;
}

TEST_F(PuzzleScene, HintVideoThatCannotPlaySaysSoAndGivesNothing) {
    SecureSettings::setInt(SecureSettings::kHints, 0);
    // No hints and only 10 coins, fewer than the 50 a hint costs, so the button has to fall back
    // on the video. The same 10 coins are looked for at the end.
    SecureSettings::setInt(SecureSettings::kCoinsV2, 10);
    play(threePieceLevel());
    app_->tap(centreOf(scene_->getChildByTag(BasicGame::kTagHintButton)));
    // The screen waits for the video.
    EXPECT_TRUE(WaitingDialog::isShowing());
    host_.clear();
    Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(0);
    // The host's callback is called directly, as the platform would do it. The tick gives the game
    // a frame to act on it before the screen is examined.
    app_->tick();
    EXPECT_FALSE(WaitingDialog::isShowing());
    EXPECT_TRUE(showsText(scene_.get(), "Failed to show video, please try again later"));
    EXPECT_EQ(host_.callsNamed("onEvent").at(0).args,
              (std::vector<std::string>{"Reward_ad_fail", "type", "hint"}));
    EXPECT_EQ(scene_->getHintShape(), nullptr);
    EXPECT_EQ(CoinManager::shared().getCoins(), 10);
}

TEST_F(PuzzleScene, TipsIntroduceTheHintAndPreviewButtonsOnTheirFirstVisit) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2, 3, 4}, *picture));

    // The second level points at the hint button, raised above the dim, once.
    play(source->getLevels()[1].get());
    ASSERT_TRUE(dynamic_cast<HintWizardLayer*>(scene_->getChildByTag(BasicGame::kTagWizard)));
    // The tip lies at 200 and the button is raised to 201, so the button is drawn over the dim. It
    // can be pressed there, and the press closes the tip and works as usual. Afterwards the button
    // must be back at its ordinary 100.
    EXPECT_EQ(scene_->getChildByTag(BasicGame::kTagWizard)->getLocalZOrder(), 200);
    eng::Node* hintButton = scene_->getChildByTag(BasicGame::kTagHintButton);
    EXPECT_EQ(hintButton->getLocalZOrder(), 201);
    // The tip is marked as seen while it is still open, not when it is closed. The default passed
    // here is false, so a true result proves that the value was stored.
    EXPECT_TRUE(Settings::getBool(Settings::kHintWizard, false));
    app_->tap(centreOf(hintButton));
    EXPECT_EQ(scene_->getChildByTag(BasicGame::kTagWizard), nullptr);
    EXPECT_EQ(hintButton->getLocalZOrder(), 100);
    EXPECT_TRUE(scene_->getHintShape());
    app_->runScene(eng::Scene::create());
    play(source->getLevels()[1].get());
    EXPECT_EQ(scene_->getChildByTag(BasicGame::kTagWizard), nullptr);

    // The third level points at the preview button; that first preview is free.
    app_->runScene(eng::Scene::create());
    play(source->getLevels()[2].get());
    ASSERT_TRUE(dynamic_cast<PreviewWizardLayer*>(scene_->getChildByTag(BasicGame::kTagWizard)));
    auto* preview = dynamic_cast<PreviewButton*>(scene_->getChildByTag(BasicGame::kTagPreviewButton));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->getPosition(), eng::Vec2(106.f, 60.f));
    EXPECT_EQ(preview->getLocalZOrder(), 201);
    EXPECT_EQ(preview->getText(), "PREVIEW");
    host_.clear();
    app_->tap(centreOf(preview));
    EXPECT_EQ(scene_->getChildByTag(BasicGame::kTagWizard), nullptr);
    EXPECT_EQ(preview->getLocalZOrder(), 100);
    EXPECT_TRUE(findChild<RevealDialog>(scene_.get()));
    EXPECT_EQ(host_.events(), std::vector<std::string>{"Stage_preview_show"});

    // Later previews need one video per puzzle; after it they are free in that puzzle.
    app_->runScene(eng::Scene::create());
    play(source->getLevels()[3].get());
    preview = dynamic_cast<PreviewButton*>(scene_->getChildByTag(BasicGame::kTagPreviewButton));
    EXPECT_EQ(scene_->getChildByTag(BasicGame::kTagWizard), nullptr);
    EXPECT_EQ(preview->getText(), "FREE");
    // While a video is needed the button reads "FREE" and carries the video icon. Once the preview
    // is unlocked for this puzzle it reads "PREVIEW" without the icon, as it did on the level with
    // the tip.
    EXPECT_TRUE(preview->getChildByTag(PreviewButton::kTagVideoIcon));
    host_.clear();
    app_->tap(centreOf(preview));
    EXPECT_EQ(host_.callsNamed("showAd").at(0).args, std::vector<std::string>{"6"});
    EXPECT_FALSE(findChild<RevealDialog>(scene_.get()));
    testsupport::answerRewardVideo(true);
    RevealDialog* dialog = findChild<RevealDialog>(scene_.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(preview->getText(), "PREVIEW");
    EXPECT_FALSE(preview->getChildByTag(PreviewButton::kTagVideoIcon));
    // The first dialog has to be gone from the scene before the second press, or `findChild` would
    // find the old one and the last check would prove nothing.
    dialog->dismiss();
    app_->advance(1.0);
    host_.clear();
    app_->tap(centreOf(preview));
    EXPECT_TRUE(host_.callsNamed("showAd").empty());
    EXPECT_TRUE(findChild<RevealDialog>(scene_.get()));
}

TEST_F(PuzzleScene, DailyClearReportsTheMonthsMilestones) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    const struct {
        // The clear under test is added to this number: 4 becomes 5, 9 becomes 10, and 27
        // completes the 28 days. With 3 the total is 4, which is no milestone.
        int finishedBefore; // of the 28 days of February 2025
        const char* milestone;
    } cases[] = {{3, nullptr}, {4, "Daily_clear_5"}, {9, "Daily_clear_10"}, {27, "Daily_month_clear"}};
    int id = 7000;
    for (const auto& c : cases) {
        eng::RefPtr<DailyPack> month(DailyPack::create(2025, 2, 28));
        for (int day = 0; day < 28; ++day) {
            // The ids go on counting from one round to the next, 7001 to 7028 and then 7029
            // onwards, so days finished in an earlier round do not count for the new month.
            eng::RefPtr<LevelData> level(LevelData::create(++id));
            level->data = LevelDataInternal::create();
            level->data->shapes = picture->data->shapes;
            month->append(level.get());
        }
        // Starts at 1 because day 0 is the one about to be played. With 27 this finishes the rest
        // of the month.
        for (int i = 1; i <= c.finishedBefore; ++i)
            StateManager::getInstance().setFinishTime(month->getLevels()[size_t(i)]->id, 30);
        app_->runScene(eng::Scene::create());
        play(month->getLevels()[0].get());
        app_->advance(1.0);
        host_.clear();
        solve();
        std::vector<std::string> daily;
        for (const std::string& event : host_.events())
            if (event.rfind("Daily_", 0) == 0)
                daily.push_back(event);
        std::vector<std::string> expected = {"Daily_unlocked_clear"};
        if (c.milestone)
            expected.push_back(c.milestone);
        EXPECT_EQ(daily, expected) << c.finishedBefore << " finished before";
        EXPECT_EQ(host_.callsNamed("onEvent").at(0).args,
                  (std::vector<std::string>{"Game_Clear", "src", "Daily"}));
    }
}

} // namespace

// Every board cell held by more than one piece.
std::vector<IVec2> overlaps(GameScene* scene) {
    // The first piece on a cell puts it into `seen`, and each further piece adds it to `twice`, so
    // a cell held by three pieces is listed two times. Pieces that are not children of the pieces
    // layer are passed over: their last location says nothing about the board. An empty result
    // means no overlap.
    std::vector<IVec2> seen, twice;
    for (const auto& shape : scene->getAllShapes()) {
        if (shape->getParent() != scene->getPiecesLayer())
            continue;
        for (const BlockData& block : shape->getData()->blocks) {
            IVec2 cell = shape->getLocation() + block.position();
            if (std::find(seen.begin(), seen.end(), cell) != seen.end())
                twice.push_back(cell);
            seen.push_back(cell);
        }
    }
    return twice;
}

TEST_F(PuzzleScene, HintedPieceHeldInPlaceNeverLandsOnAPieceDroppedThere) {
    // Two dominoes of one outline; the hint is about the first, which lies off the picture.
    play(makeLevel({rectPiece(4, 6, 2, 1, 10), rectPiece(4, 8, 2, 1, 4), rectPiece(8, 6, 1, 1, 9)}));
    // The first domino goes to a free spot off the picture and the second onto the first one's
    // home. That leaves (4, 8) and (5, 8) empty, so the puzzle is not solved although the tray is
    // empty, and the hint has a piece in its way.
    dragToCell(piece(0), {4, 11});
    dragToCell(piece(1), {4, 6});
    dragToCell(piece(2), {8, 6});
    ASSERT_FALSE(scene_->isGameOver());
    scene_->showHint();
    ASSERT_EQ(scene_->getHintShape(), piece(0));
    ASSERT_TRUE(piece(1)->isInDrawer()) << "in the way of the hint";

    // The player puts the other domino back on the hinted place, then holds the hinted piece and lets go
    // without moving it.
    dragToCell(piece(1), {4, 6});
    ASSERT_EQ(piece(1)->getLocation(), IVec2(4, 6));
    // Held for 0.3 s the touch is no quick tap, and it never moves. The release therefore has to
    // choose a landing place without any drag, with the hinted place already taken by the other
    // domino. The piece must stay on its old cell (4, 11).
    const eng::Vec2 at = grabPoint(piece(0));
    app_->touchDown(at);
    app_->advance(0.3);
    app_->touchUp(at);
    app_->advance(0.5);

    EXPECT_TRUE(overlaps(scene_.get()).empty());
    EXPECT_EQ(piece(0)->getLocation(), IVec2(4, 11));
    EXPECT_FALSE(scene_->isGameOver()) << "cells (4, 8) and (5, 8) are still empty";
}

TEST_F(PuzzleScene, EveryTrayPieceStaysReachableAfterPlacements) {
    // Fourteen 3-cell bars overflow the tray; pieces are placed from its scrolled-to right end until it fits
    // the screen.
    std::vector<testsupport::TestPiece> bars;
    for (int i = 0; i < 14; ++i)
        bars.push_back(rectPiece(0, i, 3, 1, 4));
    play(makeLevel(bars));
    ShapeDrawer* drawer = scene_->getDrawer();
    // Ten placements leave four bars, 4 x 107.1 + 5 x 30 = 578.4 points. The tray stops
    // overflowing once five are left, at 715.5 points, so the loop passes through the change from
    // a scrolling tray to one that fits.
    for (int placed = 0; placed < 10; ++placed) {
        drawer->jumpToRight();
        app_->tick();
        // The leftmost piece on screen, with pieces right of it.
        Shape* taken = nullptr;
        // Picks the first piece whose centre is on the screen. Pieces further left are scrolled
        // out of view and could not be touched.
        for (Shape* shape : drawer->getShapes())
            if (!taken && shape->getWorldPosition().x > 0.f)
                taken = shape;
        ASSERT_TRUE(taken);
        dragToCell(taken, taken->getData()->offset);
        ASSERT_TRUE(onBoard(taken)) << placed;
        app_->advance(0.3);
        // Each piece left in the tray is on screen, or the tray scrolls far enough to show it.
        const float reach = drawer->getInnerContainerSize().width;
        for (Shape* shape : drawer->getShapes()) {
            // Measured in the space of the scrolled content, where the result does not depend on
            // how far the tray is scrolled. The piece's right edge, its centre plus half its
            // reduced width, must not lie beyond the content's width, since scrolling cannot go
            // further than that.
            const float x = shape->getParent()->convertToNodeSpace(shape->getWorldPosition()).x;
            EXPECT_LE(x + shape->getContentSize().width * Shape::kScaleInDrawer / 2, reach + 0.01f)
                << "after " << placed + 1 << " placements";
        }
    }
    ASSERT_LE(drawer->computeContentWidth(), 750.f);
    for (Shape* shape : drawer->getShapes())
        EXPECT_LE(shape->getWorldPosition().x, 750.f);
}

TEST_F(PuzzleScene, PieceSentBackByAHintShowsFrameZero) {
    // One-cell pieces blinking 3 -> 10; the second is put on the first one's place.
    play(makeLevel({{{5, 5, {3, 10}}}, {{7, 5, {3, 10}}}, rectPiece(9, 9, 1, 1, 4)}, 0.5f));
    dragToCell(piece(1), {5, 5});
    // The frames change every half second, so a whole cycle takes one second and frame 1 comes
    // well within these 120 ticks. The bound only keeps the loop from running on if the animation
    // has stopped.
    for (int i = 0; i < 120 && scene_->getAnimationFrame() != 1; ++i)
        app_->tick();
    // Makes sure that the piece shows its second colour before the hint sends it back. Without
    // this the last check could pass for a piece that had been on frame zero all along.
    ASSERT_EQ(shownFrame(piece(1), 0), colorFrame(10));
    scene_->showHint();
    ASSERT_EQ(scene_->getHintShape(), piece(0));
    ASSERT_TRUE(piece(1)->isInDrawer());
    EXPECT_EQ(shownFrame(piece(1), 0), colorFrame(3));
}

TEST_F(PuzzleScene, AfterASolveTheBackKeyWaitsAndTheBackButtonLeavesWithoutAsking) {
    bool homeShown = false;
    SceneStack::setHomeFactory([&homeShown] {
        homeShown = true;
        return eng::Scene::create();
    });
    play(threePieceLevel());
    solve();
    app_->advance(3.0);
    host_.clear();
    app_->pressBack();
    app_->advance(0.5);
    EXPECT_EQ(app_->runningScene(), scene_.get());
    EXPECT_FALSE(findButton(scene_.get(), "QUIT")) << "nothing to give up";
    EXPECT_FALSE(homeShown);

    // The back button in the top-left corner leaves at once.
    app_->tap({30.f, 1334.f - 44.f});
    app_->advance(0.5);
    EXPECT_FALSE(findButton(scene_.get(), "QUIT"));
    EXPECT_TRUE(homeShown);
    // A solved puzzle is not given up by leaving it, so neither `failLevel` nor "Game_Cancel" is
    // reported, unlike when an unsolved one is left.
    EXPECT_TRUE(host_.callsNamed("failLevel").empty());
    EXPECT_TRUE(host_.events().empty());
}

TEST_F(PuzzleScene, ResultTextsFollowTheLanguage) {
    Settings::setLang(kLanguageChinese);
    play(threePieceLevel());
    solve();
    app_->advance(3.0);
    EXPECT_TRUE(findButton(scene_.get(), "继续"));
    EXPECT_FALSE(findButton(scene_.get(), "CONTINUE"));
}

// --- The result screen
// ---------------------------------------------------------------------------------------

// The buttons right under `node`, in child order.
std::vector<KPQButton*> buttonsIn(eng::Node* node) {
    // Direct children only and in child order, which the caller uses to match each button with its
    // expected text and position.
    std::vector<KPQButton*> buttons;
    for (const auto& child : node->getChildren())
        if (auto* button = dynamic_cast<KPQButton*>(child.get()))
            buttons.push_back(button);
    return buttons;
}

TEST_F(PuzzleScene, ResultMenusFollowTheLevelsOrigin) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> builtin(makeBuiltinSource({1, 2, 3}, *picture));
    eng::RefPtr<LevelDataSource> mine(LevelDataSource::create(LevelDataSourceType::Mine));
    eng::RefPtr<LevelDataSource> trending(LevelDataSource::create(LevelDataSourceType::Trending));
    // The packaged case plays the second level, which would otherwise open with the hint tip on
    // its first visit and cover the board.
    Settings::set(Settings::kHintWizard, true);

    eng::RefPtr<LevelData> own(threePieceLevel());
    own->id = 501;
    own->user = User::getMe();
    mine->append(own.get());
    eng::RefPtr<LevelData> others(threePieceLevel());
    others->id = 502;
    others->likes = 150;
    others->commentCount = 4;
    others->user = User::create(77);
    others->user->name = "Ann";
    trending->append(others.get());

    const struct {
        const char* origin;
        LevelData* level;
        bool toolBar, clearTime, report, author;
        std::vector<std::string> menu; // the user menu's button texts
        // The centres mirror each other around x = 375 and leave equal gaps: n buttons stand 908 /
        // (n + 1) points apart. That is 302.67 for two and 227 for three, where the middle one
        // falls on 375 itself.
        std::vector<float> menuX;
    } cases[] = {
        {"packaged", builtin->getLevels()[1].get(), true, true, false, false, {}, {}},
        {"own",
         mine->getLevels()[0].get(),
         false,
         false,
         false,
         true,
         {"Share", "Delete"},
         {223.67f, 526.33f}},
        {"another player's",
         trending->getLevels()[0].get(),
         false,
         false,
         true,
         true,
         {"Share", "150", "4"},
         {148.f, 375.f, 602.f}},
    };
    for (const auto& c : cases) {
        app_->runScene(eng::Scene::create());
        play(c.level);
        solve();
        app_->advance(3.0);
        GameOverLayer* results = scene_->getGameOverLayer();
        ASSERT_TRUE(results) << c.origin;
        // The checks come in pairs that exclude each other. A packaged level has the tool bar, the
        // clear time and the stage title on its back button, while a level with an author has the
        // author's widget and the user menu.
        EXPECT_EQ(results->getChildByTag(GameOverLayer::kTagToolBar) != nullptr, c.toolBar) << c.origin;
        EXPECT_EQ(results->getChildByTag(GameOverLayer::kTagClearTime) != nullptr, c.clearTime) << c.origin;
        EXPECT_EQ(results->getContentNode()->getChildByTag(GameOverLayer::kTagReport) != nullptr, c.report)
            << c.origin;
        EXPECT_EQ(findChild<NavUserWidget>(results) != nullptr, c.author) << c.origin;
        // A packaged level's back button carries the stage title instead of an author.
        auto* back = dynamic_cast<KPQButton*>(results->getChildByTag(GameOverLayer::kTagBack));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getText(), c.author ? "" : "STAGE - 2") << c.origin;
        // The continue button on a packaged level, the underlined link on the others.
        ASSERT_TRUE(results->getContinueButton()) << c.origin;
        EXPECT_EQ(results->getContinueButton()->getBackground() != nullptr, c.toolBar) << c.origin;
        EXPECT_TRUE(results->getContinueButton()->isVisible()) << c.origin;

        eng::Node* menu = results->getUserMenu();
        ASSERT_EQ(menu != nullptr, !c.menu.empty()) << c.origin;
        if (!menu)
            continue;
        std::vector<std::string> texts;
        std::vector<KPQButton*> buttons = buttonsIn(menu);
        for (KPQButton* button : buttons)
            texts.push_back(button->getText());
        EXPECT_EQ(texts, c.menu) << c.origin;
        for (size_t i = 0; i < buttons.size() && i < c.menuX.size(); ++i)
            EXPECT_NEAR(buttons[i]->getPositionX(), c.menuX[i], 0.01f) << c.origin << " button " << i;
    }
}

TEST_F(PuzzleScene, ToolBarItemsFollowTheLevelAndTheScreen) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> builtin(makeBuiltinSource({1, 2}, *picture));
    eng::RefPtr<LevelDataSource> mine(LevelDataSource::create(LevelDataSourceType::Mine));
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    eng::RefPtr<LevelData> own(threePieceLevel());
    mine->append(own.get());
    eng::RefPtr<LevelData> other(threePieceLevel());
    recent->append(other.get());
    using Bar = LevelToolBar;
    const struct {
        LevelData* level;
        bool preview, qq;
        std::vector<int> items;
    } cases[] = {
        {mine->getLevels()[0].get(), false, false, {Bar::kItemDelete, Bar::kItemShare, Bar::kItemComments}},
        {mine->getLevels()[0].get(), true, true, {Bar::kItemDelete, Bar::kItemShare, Bar::kItemComments}},
        {builtin->getLevels()[0].get(),
         false,
         false,
         {Bar::kItemReplay, Bar::kItemFacebook, Bar::kItemShare, Bar::kItemLike}},
        {builtin->getLevels()[0].get(), true, true, {Bar::kItemQQ, Bar::kItemShare, Bar::kItemLike}},
        {recent->getLevels()[0].get(),
         false,
         true,
         {Bar::kItemQQ, Bar::kItemShare, Bar::kItemLike, Bar::kItemComments}},
    };
    // A level of the player's own gives the same three items whatever the flags are. On a packaged
    // level the `qq` flag puts QQ in Facebook's place, and the preview drops Replay. A level from
    // a server list has no Replay but gets the comments item.
    for (const auto& c : cases)
        EXPECT_EQ(Bar::itemsFor(c.level, c.preview, c.qq), c.items) << c.preview << c.qq;

    // Four items on a 750-point screen: a 718-point row, gaps of 66.8, the first item at x = 130.8.
    eng::RefPtr<Bar> bar(Bar::create(builtin->getLevels()[0].get(), false));
    ASSERT_TRUE(bar);
    // Four items of 96 points leave (718 - 384) / 5 = 66.8 for each gap. The row starts 16 points
    // from the screen's edge, so the first centre is at 16 + 66.8 + 48 = 130.8, and the last one
    // mirrors it on the right.
    EXPECT_NEAR(bar->getChildByTag(Bar::kItemReplay)->getPositionX(), 130.8f, 0.01f);
    EXPECT_NEAR(bar->getChildByTag(Bar::kItemLike)->getPositionX(), 750.f - 130.8f, 0.01f);
    EXPECT_FLOAT_EQ(bar->getChildByTag(Bar::kItemLike)->getPositionY(), 667.f - 314.f);
}

TEST_F(PuzzleScene, LikingFromTheToolBarIsReportedEachTimeAndLargeCountsAreShortened) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> builtin(makeBuiltinSource({1, 2}, *picture));
    eng::RefPtr<LikeButton> like(LikeButton::create(builtin->getLevels()[0].get()));
    EXPECT_EQ(like->getText(), "Like");
    host_.clear();
    app_->runScene(eng::Scene::create());
    // The tick makes the empty scene the running one before the button is added to `runningScene`.
    app_->tick();
    app_->runningScene()->addChild(like.get());
    like->setPosition(375.f, 400.f);
    // The server agrees to every like, and each reply is handled before the next tap, so the button's
    // state never hangs on how fast a reply comes back.
    testsupport::LoopbackServer server;
    server.onAny(
        [](const testsupport::RecordedRequest&) { return testsupport::LoopbackReply::json(200, "{}"); });
    nimbo::BuildConfig::shared().apiBaseUrl = server.url("/api/");
    app_->tap({375.f, 400.f});
    // The button changes as soon as it is tapped, before the server has answered. The reply is
    // handled in `runUntilIdle`.
    EXPECT_EQ(like->getText(), "Liked");
    app_->runUntilIdle();
    app_->tap({375.f, 400.f});
    EXPECT_EQ(like->getText(), "Like");
    app_->runUntilIdle();
    EXPECT_EQ(like->getText(), "Like");
    // Liking and taking the like back send the same event, so two taps give two equal entries and
    // two requests.
    EXPECT_EQ(host_.events(), (std::vector<std::string>{"Stage_clear_like", "Stage_clear_like"}));
    EXPECT_EQ(server.requests().size(), 2u);

    eng::RefPtr<LevelDataSource> trending(LevelDataSource::create(LevelDataSourceType::Trending));
    eng::RefPtr<LevelData> other(threePieceLevel());
    other->likes = 150;
    trending->append(other.get());
    // The tool bar's button shortens 150 to "99+". The user menu of the result screen shows the
    // same count in full.
    EXPECT_EQ(LikeButton::create(trending->getLevels()[0].get())->getText(), "99+");
}

TEST_F(PuzzleScene, LikeButtonFollowsTheLevelBackWhenTheServerRefuses) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> builtin(makeBuiltinSource({1, 2}, *picture));
    LevelData* level = builtin->getLevels()[0].get();
    eng::RefPtr<LikeButton> like(LikeButton::create(level));
    app_->runScene(eng::Scene::create());
    app_->tick();
    app_->runningScene()->addChild(like.get());
    like->setPosition(375.f, 400.f);
    testsupport::LoopbackServer server;
    server.onAny([](const testsupport::RecordedRequest&) {
        return testsupport::LoopbackReply::json(500, R"({"error": "down"})");
    });
    nimbo::BuildConfig::shared().apiBaseUrl = server.url("/api/");

    app_->tap({375.f, 400.f});
    // At first the tap succeeds on screen. Only when the refusal has been handled do the level and
    // the button go back, and both are checked because each holds its own state.
    EXPECT_EQ(like->getText(), "Liked");
    app_->runUntilIdle();
    EXPECT_FALSE(level->isLiked());
    EXPECT_EQ(like->getText(), "Like");

    // The same for an unlike, and for the icon as well as the text: a removed button is kept until its
    // reply arrives.
    level->setLiked(true);
    // `setLiked` changes the level without telling the button, so the button is brought in line by
    // hand. The tap after it is then an unlike, which the server refuses in the same way.
    like->updateContent();
    app_->tap({375.f, 400.f});
    EXPECT_EQ(like->getText(), "Like");
    like->removeFromParent();
    app_->runUntilIdle();
    EXPECT_TRUE(level->isLiked());
    EXPECT_EQ(like->getText(), "Liked");
}

TEST_F(PuzzleScene, ContinueOpensTheNextPackagedLevelAndGoesBackAfterTheLast) {
    bool homeShown = false;
    SceneStack::setHomeFactory([&homeShown] {
        homeShown = true;
        return eng::Scene::create();
    });
    Settings::set(Settings::kHintWizard, true);
    // The second and third levels would otherwise open with their tips for hint and preview, which
    // would take the touches meant for the pieces.
    Settings::set(Settings::kPreviewWizard, true);
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2, 3}, *picture));
    play(source->getLevels()[1].get());
    solve();
    app_->advance(3.0);
    app_->tap(centreOf(scene_->getGameOverLayer()->getContinueButton()));
    app_->advance(1.5);
    auto* next = dynamic_cast<GameScene*>(app_->runningScene());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->getLevel(), source->getLevels()[2].get());
    EXPECT_FALSE(homeShown);

    // The last level has no next one.
    scene_ = next;
    // `solve` works on `scene_`, which is why the new scene was assigned to it first.
    solve();
    app_->advance(3.0);
    app_->tap(centreOf(scene_->getGameOverLayer()->getContinueButton()));
    app_->advance(1.5);
    EXPECT_TRUE(homeShown);
    EXPECT_FALSE(dynamic_cast<GameScene*>(app_->runningScene()));
}

TEST_F(PuzzleScene, RatingPromptTakesTheFirstContinueFromTheNinthStage) {
    Settings::set(Settings::kHintWizard, true);
    Settings::set(Settings::kPreviewWizard, true);
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, *picture));
    const struct {
        int index;
        bool prompt;
    } cases[] = {{7, false}, {8, true}, {8, false}}; // once shown it never comes again
    // Index 8 is the ninth stage. The rows share one set of stored settings, so the third row
    // replays the stage after the prompt has been shown and must go straight on to the next level.
    for (const auto& c : cases) {
        app_->runScene(eng::Scene::create());
        play(source->getLevels()[size_t(c.index)].get());
        solve();
        app_->advance(3.0);
        petAtHome(); // the bricks of this clear would send it on its trip
        host_.clear();
        app_->tap(centreOf(scene_->getGameOverLayer()->getContinueButton()));
        app_->advance(1.0);
        if (c.prompt) {
            // The prompt uses up the first press on continue and the player stays on the result
            // screen. Rating does not move on either, so a second press is needed.
            RateDialog* rate = findChild<RateDialog>(scene_.get());
            ASSERT_TRUE(rate) << c.index;
            EXPECT_EQ(app_->runningScene(), scene_.get()) << "the player stays";
            app_->tap(centreOf(rate->getActionButton()));
            app_->advance(1.0);
            EXPECT_EQ(host_.callsNamed("rateApp").size(), 1u);
            EXPECT_EQ(app_->runningScene(), scene_.get());
            app_->tap(centreOf(scene_->getGameOverLayer()->getContinueButton()));
            app_->advance(1.5);
        }
        auto* next = dynamic_cast<GameScene*>(app_->runningScene());
        ASSERT_TRUE(next) << c.index;
        EXPECT_EQ(next->getLevel(), source->getLevels()[size_t(c.index + 1)].get()) << c.index;
    }
}

TEST_F(PuzzleScene, FollowPromptShowsOnceFromTheThirteenthFinishedLevel) {
    Settings::set(Settings::kHintWizard, true);
    Settings::set(Settings::kPreviewWizard, true);
    host_.setFacebookEnabled(true);
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2, 3, 4, 5}, *picture));
    // Eleven levels are finished beforehand. The first row's clear makes 12 and the second's 13,
    // where the prompt appears. The third row clears the same level again, so the count stays at
    // 13 and only the fact that the prompt was already shown holds it back.
    for (int id = 900; id < 911; ++id)
        StateManager::getInstance().setFinishTime(id, 30);
    const struct {
        int index;
        bool prompt; // finished levels after the clear: 12, 13, 13
    } cases[] = {{1, false}, {2, true}, {2, false}};
    for (const auto& c : cases) {
        app_->runScene(eng::Scene::create());
        play(source->getLevels()[size_t(c.index)].get());
        solve();
        app_->advance(3.0);
        petAtHome(); // the bricks of this clear would send it on its trip
        host_.clear();
        app_->tap(centreOf(scene_->getGameOverLayer()->getContinueButton()));
        app_->advance(1.0);
        FollowFbDialog* follow = findChild<FollowFbDialog>(scene_.get());
        EXPECT_EQ(follow != nullptr, c.prompt) << c.index;
        if (follow) {
            EXPECT_EQ(host_.events(), std::vector<std::string>{"Like_facebook_pop"});
            EXPECT_EQ(app_->runningScene(), scene_.get());
            // Closing this dialog carries on to the next level by itself, unlike the rating
            // prompt, which leaves the player to press continue again.
            app_->tap(centreOf(follow->getCloseButton()));
            app_->advance(1.5);
        }
        auto* next = dynamic_cast<GameScene*>(app_->runningScene());
        ASSERT_TRUE(next) << c.index;
        EXPECT_EQ(next->getLevel(), source->getLevels()[size_t(c.index + 1)].get()) << c.index;
    }
}

TEST_F(PuzzleScene, ClearTimeBeatsTheWorldAverageOnlyWhenStrictlyFaster) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2}, *picture));
    LevelData* level = source->getLevels()[1].get();
    Settings::set(Settings::kHintWizard, true);
    const struct {
        float world;
        bool badge;
        const char* average;
    } cases[] = {{100.f, true, "01:40"}, {20.f, false, "00:20"}, {-1.f, false, "--:--"}};
    for (const auto& c : cases) {
        // The level is played for 60 s and the three drags take a little more than a second. That
        // is faster than 100 s and slower than 20 s. A world time of -1 gives dashes and no badge:
        // it must not be taken for a time to be compared with.
        level->worldTime = c.world;
        app_->runScene(eng::Scene::create());
        play(level);
        app_->advance(60.0);
        solve();
        app_->advance(3.0);
        GameOverLayer* results = scene_->getGameOverLayer();
        EXPECT_EQ(results->getChildByTag(GameOverLayer::kTagRecordBadge) != nullptr, c.badge) << c.world;
        eng::Node* bar = results->getChildByTag(GameOverLayer::kTagClearTime);
        ASSERT_TRUE(bar);
        // The two labels are told apart by child order alone, the player's own time first and the
        // average second.
        auto* mine = dynamic_cast<eng::Label*>(bar->getChildren().at(0).get());
        auto* average = dynamic_cast<eng::Label*>(bar->getChildren().at(1).get());
        ASSERT_TRUE(mine && average);
        EXPECT_EQ(mine->getString(), formatTime(int(scene_->getFinishTime()))) << c.world;
        EXPECT_EQ(average->getString(), c.average) << c.world;
    }
}

TEST_F(PuzzleScene, ResultScreenTakesEveryTouch) {
    play(threePieceLevel());
    solve();
    app_->advance(3.0);
    // The play screen's back button lies under the result screen's; a tap elsewhere reaches nothing.
    host_.clear();
    app_->tap({375.f, 1100.f});
    app_->tap({60.f, 60.f}); // where the preview button was
    app_->advance(0.5);
    EXPECT_EQ(app_->runningScene(), scene_.get());
    // An open preview dialog would be the sign that the tap had gone through the result screen to
    // the button below.
    EXPECT_FALSE(findChild<RevealDialog>(scene_.get()));
}

TEST_F(PuzzleScene, PlayScreenShowsTheCoinBalanceAndKeepsThePetBadgesPlace) {
    SecureSettings::setInt(SecureSettings::kCoinsV2, 120);
    play(threePieceLevel());
    auto* coins = dynamic_cast<CoinHudButton*>(scene_->getChildByTag(GameScene::kTagCoins));
    ASSERT_TRUE(coins);
    EXPECT_EQ(coins->getBalanceText(), "120");
    eng::Node* slot = scene_->getChildByTag(GameScene::kTagPetSlot);
    ASSERT_TRUE(slot);
    const eng::Rect box = slot->getBoundingBox();
    // The slot ends 8 points from the right edge and 12 from the top, at 742 and 1322. The coin
    // balance ends at x = 530, to the left of it, so the two do not compete for the same corner.
    EXPECT_FLOAT_EQ(box.maxX(), 750.f - 8.f);
    EXPECT_FLOAT_EQ(box.maxY(), 1334.f - 12.f);
    ASSERT_EQ(slot->getChildren().size(), 1u); // the pet badge
    EXPECT_EQ(slot->getChildren()[0]->getContentSize().width, 205.f);
    EXPECT_FLOAT_EQ(coins->getBoundingBox().maxX(), 750.f - 220.f);
    // A player's level has its comment button in the middle of the bottom row; a packaged one has none.
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> builtin(makeBuiltinSource({1, 2}, *picture));
    Settings::set(Settings::kHintWizard, true);
    app_->runScene(eng::Scene::create());
    play(builtin->getLevels()[1].get());
    EXPECT_FALSE(scene_->getChildByTag(GameScene::kTagCommentButton));
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    eng::RefPtr<LevelData> other(threePieceLevel());
    other->commentCount = 12;
    recent->append(other.get());
    app_->runScene(eng::Scene::create());
    play(recent->getLevels()[0].get());
    auto* comments = dynamic_cast<CommentButton*>(scene_->getChildByTag(GameScene::kTagCommentButton));
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->getText(), "12");
    EXPECT_FLOAT_EQ(comments->getPositionX(), 375.f);
}

TEST_F(PuzzleScene, PetAdBoxVisitsWhileTheVideoIsReadyAndLeavesAfterTenSeconds) {
    // The video is made ready before the puzzle starts, so the only thing left to wait for is the
    // 20 s. With the tick in `play` the first check comes just before that moment and the second
    // just after it.
    host_.setAdReady(HintAdBox::kAdUnit, true);
    play(threePieceLevel());
    app_->advance(19.9);
    EXPECT_FALSE(scene_->getChildByTag(GameScene::kTagAdBox));
    host_.clear();
    app_->advance(0.2);
    auto* box = dynamic_cast<HintAdBox*>(scene_->getChildByTag(GameScene::kTagAdBox));
    ASSERT_TRUE(box);
    // The box removes itself from the scene later on. This reference keeps it readable for the
    // last checks on its progress and its parent.
    eng::RefPtr<HintAdBox> keep(box);
    EXPECT_EQ(host_.events(), std::vector<std::string>{"Stage_pet_show"});
    // In beside the board's first column (or its mirror), a little below the first row.
    app_->advance(0.4);
    EXPECT_FLOAT_EQ(box->getPositionX(), box->getRestX());
    EXPECT_FLOAT_EQ(box->getRestX(),
                    box->isFromRight() ? 750.f - IVec2(0, 0).toGL().x : IVec2(0, 0).toGL().x);
    EXPECT_FLOAT_EQ(box->getPositionY(), IVec2(0, 0).toGL().y - 20.f);
    app_->advance(4.8);
    // Ten points a second since it came, the ring filling with it.
    EXPECT_NEAR(box->getProgress(), 53.f, 1.5f);
    // A press plays the video.
    app_->tap(box->getParent()->convertToWorldSpace(box->getPosition()));
    EXPECT_EQ(host_.callsNamed("showAd").size(), 1u);
    // More than ten seconds have now passed since the box came, so the ring is full and the box
    // has had time to slide out. The video it started is never answered here, and the box does not
    // wait for it.
    app_->advance(5.5);
    EXPECT_FLOAT_EQ(box->getProgress(), 100.f);
    EXPECT_FALSE(box->getParent()) << "gone after sliding out";

    // No video, no visit.
    host_.setAdReady(HintAdBox::kAdUnit, false);
    app_->advance(30.0);
    EXPECT_FALSE(scene_->getChildByTag(GameScene::kTagAdBox));
}

// --- Taking a puzzle up again ----------------------------------------------------------------------------

TEST_F(PuzzleScene, PuzzleLeftByClosingIsOfferedAgainWithItsPiecesAndTime) {
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    eng::RefPtr<LevelData> listed(threePieceLevel());
    listed->id = 4242;
    listed->name = "Tiles";
    recent->append(listed.get());
    play(recent->getLevels()[0].get());
    dragToCell(piece(0), {6, 8});
    dragToCell(piece(2), {12, 8}); // off the picture, but placed
    app_->advance(6.0);
    const float played = scene_->getFinishTime();
    ASSERT_EQ(scene_->getDrawer()->getShapes().size(), 1u);
    // The tag identifies the piece across the two scenes. The resumed scene makes new shapes, so
    // pointers from the old one could not be compared.
    const int trayPiece = scene_->getDrawer()->getShapes()[0]->getTag();
    // The window closes: the scene goes without being left.
    app_->runScene(eng::Scene::create());
    scene_ = nullptr;
    app_->advance(0.5);
    // Nothing was saved by hand: placing pieces and letting the scene go is enough to leave a save
    // behind. Leaving through `back` would have discarded it.
    ASSERT_TRUE(PlayProgress::hasSaved());

    // The next launch asks; continuing opens it as it was.
    ASSERT_TRUE(offerResume());
    app_->advance(0.5);
    KPQButton* yes = findButton(app_->runningScene(), "CONTINUE");
    ASSERT_TRUE(yes);
    app_->tap(centreOf(yes));
    app_->advance(1.5);
    auto* resumed = dynamic_cast<GameScene*>(app_->runningScene());
    ASSERT_TRUE(resumed);
    // From here on `piece` and `dragToCell` work on the resumed scene.
    scene_ = resumed;
    EXPECT_EQ(resumed->getLevel()->id, 4242);
    // The clock goes on while the resumed scene opens, and about 1.5 s have been advanced since
    // the tap. The tolerance covers the frames needed for the change of scene.
    EXPECT_NEAR(resumed->getFinishTime(), played + 1.5f, 0.1f) << "the time goes on from where it was";
    EXPECT_TRUE(onBoard(piece(0)));
    EXPECT_EQ(piece(0)->getLocation(), IVec2(6, 8));
    EXPECT_EQ(piece(0)->getPosition(), piece(0)->boardPosition({6, 8}));
    EXPECT_EQ(piece(2)->getLocation(), IVec2(12, 8));
    ASSERT_EQ(resumed->getDrawer()->getShapes().size(), 1u);
    EXPECT_EQ(resumed->getDrawer()->getShapes()[0]->getTag(), trayPiece);

    // Solving it forgets it.
    dragToCell(piece(2), {9, 8});
    dragToCell(piece(1), {8, 8});
    ASSERT_TRUE(resumed->isGameOver());
    EXPECT_FALSE(PlayProgress::hasSaved());
    EXPECT_FALSE(offerResume());
}

TEST_F(PuzzleScene, PuzzleLeftThroughTheQuitQuestionOrDeclinedIsForgotten) {
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    eng::RefPtr<LevelData> listed(threePieceLevel());
    listed->id = 4243;
    recent->append(listed.get());
    SceneStack::setHomeFactory([] { return eng::Scene::create(); });
    play(recent->getLevels()[0].get());
    dragToCell(piece(0), piece(0)->getData()->offset);
    // The save already exists while the puzzle is being played, after the first piece has been
    // placed. That is what makes its absence after `back` meaningful.
    ASSERT_TRUE(PlayProgress::hasSaved());
    scene_->back();
    app_->advance(0.5);
    EXPECT_FALSE(PlayProgress::hasSaved());
    EXPECT_FALSE(offerResume());

    // Declined at launch: gone too.
    play(recent->getLevels()[0].get());
    dragToCell(piece(0), piece(0)->getData()->offset);
    // Replacing the scene without calling `back` stands for the closed window, so this time the
    // save stays and the offer comes.
    app_->runScene(eng::Scene::create());
    scene_ = nullptr;
    app_->advance(0.5);
    ASSERT_TRUE(offerResume());
    app_->advance(0.5);
    KPQButton* no = findButton(app_->runningScene(), "NO, THANKS");
    ASSERT_TRUE(no);
    app_->tap(centreOf(no));
    app_->advance(0.5);
    EXPECT_FALSE(PlayProgress::hasSaved());
    // Declining must not open the puzzle. The save is gone as well, so the question will not come
    // again for it.
    EXPECT_FALSE(dynamic_cast<GameScene*>(app_->runningScene()));
}

TEST_F(PuzzleScene, SavedArrangementThatDoesNotFitItsLevelIsRefused) {
    eng::RefPtr<LevelData> level(threePieceLevel());
    using Placed = PlayProgress::PlacedPiece;
    // Every piece index from 0 to 2 has to appear exactly once, on the board or in the tray, and
    // no two pieces may share a cell. In the second row piece 0 covers columns 6 and 7, and piece
    // 1 is put on column 7. The last row has three entries as it should, so a plain count would
    // accept it although piece 5 does not exist.
    const struct {
        std::vector<Placed> board;
        std::vector<int> tray;
        bool valid;
    } cases[] = {
        {{{0, 6, 8}}, {1, 2}, true},  {{{0, 6, 8}, {1, 7, 8}}, {2}, false}, // two pieces on one cell
        {{{0, 6, 8}}, {1, 1}, false},                                       // a piece twice
        {{{0, 6, 8}}, {1}, false},                                          // a piece missing
        {{{5, 6, 8}}, {1, 2}, false},                                       // no such piece
    };
    for (const auto& c : cases) {
        PlayProgress::State state{level, 3.f, c.board, c.tray};
        EXPECT_EQ(PlayProgress::isValid(state), c.valid);
        // `createResumed` answers null for an arrangement that does not fit, so a caller has to
        // check the result before running it.
        EXPECT_EQ(GameScene::createResumed(state) != nullptr, c.valid);
    }
    // A file that is no save at all is no offer.
    eng::FileUtils::getInstance().writeText(
        eng::FileUtils::getInstance().getWritablePath() + PlayProgress::kFileName, "{not json");
    EXPECT_FALSE(offerResume());
    EXPECT_FALSE(PlayProgress::hasSaved());
}

// --- Keyboard play
// -------------------------------------------------------------------------------------------

TEST_F(PuzzleScene, KeyboardAloneSolvesALevelAndContinues) {
    bool homeShown = false;
    SceneStack::setHomeFactory([&homeShown] {
        homeShown = true;
        return eng::Scene::create();
    });
    play(threePieceLevel());
    KeyboardPlay* keys = scene_->getKeyboard();
    using K = eng::KeyCode;
    // The first key gives the tray's first piece the focus, shown by its glow.
    app_->pressKey(K::kTab);
    ASSERT_EQ(keys->getFocused(), scene_->getDrawer()->getShapes().front());
    EXPECT_TRUE(keys->getFocused()->isSelectionShown());

    // A piece dropped where another lies stays in hand; Backspace sends a held piece back to the tray.
    int placed = 0;
    while (!scene_->getDrawer()->getShapes().empty()) {
        // Down puts the focus on the tray's first piece. After a drop the focus may still be on
        // the piece just placed, so each round begins with it.
        app_->pressKey(K::kDown);
        Shape* shape = scene_->getDrawer()->getShapes().front();
        ASSERT_EQ(keys->getFocused(), shape);
        app_->pressKey(K::kEnter);
        ASSERT_EQ(keys->getHeld(), shape);
        EXPECT_TRUE(onBoard(shape));
        // Done for the first piece only. Sending a piece back and picking it up again leaves the
        // tray's order as it was, so `shape` is still the piece for the rest of the round.
        if (placed == 0) {
            app_->pressKey(K::kBackspace);
            EXPECT_TRUE(shape->isInDrawer());
            EXPECT_EQ(keys->getHeld(), nullptr);
            EXPECT_EQ(keys->getFocused(), shape) << "the focus stays with it";
            app_->pressKey(K::kEnter);
            ASSERT_EQ(keys->getHeld(), shape);
        }
        // Walk it to its place a cell at a time.
        const IVec2 target = shape->getData()->offset;
        // Each press moves the piece by one cell, and the loop reads the cell again after it, so
        // the starting point need not be known. Up raises the row number. The way may lead over
        // pieces already placed, since only the drop asks for free cells.
        while (keys->getHeldCell().x != target.x)
            app_->pressKey(keys->getHeldCell().x < target.x ? K::kRight : K::kLeft);
        while (keys->getHeldCell().y != target.y)
            app_->pressKey(keys->getHeldCell().y < target.y ? K::kUp : K::kDown);
        EXPECT_TRUE(shape->getDestHint()->isVisible()) << "the landing shadow shows a free place";
        app_->pressKey(K::kEnter);
        app_->advance(0.3);
        EXPECT_EQ(keys->getHeld(), nullptr);
        EXPECT_EQ(shape->getLocation(), target);
        ++placed;
    }
    EXPECT_EQ(placed, 3);
    ASSERT_TRUE(scene_->isGameOver());

    // Return on the result screen continues (here: back, there is no next level).
    app_->advance(3.0);
    app_->pressKey(K::kEnter);
    app_->advance(0.5);
    EXPECT_TRUE(homeShown);
}

TEST_F(PuzzleScene, KeyboardDropOnATakenCellWaitsAndEscapePutsThePieceBack) {
    play(makeLevel({rectPiece(4, 6, 2, 1, 10), rectPiece(4, 8, 2, 1, 4), rectPiece(8, 6, 1, 1, 9)}));
    dragToCell(piece(0), {4, 6});
    KeyboardPlay* keys = scene_->getKeyboard();
    using K = eng::KeyCode;
    // Up focuses the board's first piece; picked up, it goes back to its cell on Escape.
    app_->pressKey(K::kUp);
    ASSERT_EQ(keys->getFocused(), piece(0));
    app_->pressKey(K::kEnter);
    ASSERT_EQ(keys->getHeld(), piece(0));
    app_->pressKey(K::kUp);
    // The back key is the same as Escape here. With a piece in hand it undoes the move: the piece
    // was one row higher and returns to (4, 6) instead of being dropped there.
    app_->pressBack();
    app_->advance(0.3);
    EXPECT_EQ(keys->getHeld(), nullptr);
    EXPECT_EQ(piece(0)->getLocation(), IVec2(4, 6));
    EXPECT_FALSE(findButton(scene_.get(), "QUIT")) << "Escape with a piece in hand does not ask to quit";

    // A tray piece held over the placed one cannot be dropped there.
    Shape* other = piece(1);
    keys->setFocus(other);
    app_->pressKey(K::kEnter);
    ASSERT_EQ(keys->getHeld(), other);
    while (keys->getHeldCell().x != 4)
        app_->pressKey(keys->getHeldCell().x < 4 ? K::kRight : K::kLeft);
    while (keys->getHeldCell().y != 6)
        app_->pressKey(keys->getHeldCell().y < 6 ? K::kUp : K::kDown);
    // Without a landing shadow Enter does nothing and the piece stays in hand. A pointer drop
    // would have tried the neighbouring cells, but a keyboard drop goes to the chosen cell or
    // nowhere.
    EXPECT_FALSE(other->getDestHint()->isVisible());
    app_->pressKey(K::kEnter);
    EXPECT_EQ(keys->getHeld(), other);
    EXPECT_EQ(piece(0)->getLocation(), IVec2(4, 6));
    app_->pressBack();
    // This piece was picked up from the tray, so Escape takes it back there and not to a cell.
    EXPECT_TRUE(other->isInDrawer());

    // H asks for a hint and puts the focus on its piece.
    SecureSettings::setInt(SecureSettings::kHints, 1);
    app_->pressKey(K::kH);
    ASSERT_TRUE(scene_->getHintShape());
    EXPECT_EQ(keys->getFocused(), scene_->getHintShape());
    // P asks for the preview (free here: the preview tip was never shown).
    app_->pressKey(K::kP);
    app_->advance(0.5);
    EXPECT_TRUE(findChild<RevealDialog>(scene_.get()));
    // While the dialog is open the keys are not the board's.
    app_->pressKey(K::kRight);
    EXPECT_EQ(keys->getFocused(), scene_->getHintShape());
}

TEST_F(PuzzleScene, FirstClearFliesFiveBricksToThePetAndARepeatedClearNone) {
    eng::RefPtr<LevelData> picture(threePieceLevel());
    eng::RefPtr<BuiltinDataSource> source(makeBuiltinSource({1, 2}, *picture));
    Settings::set(Settings::kHintWizard, true);
    petAtHome();
    ASSERT_TRUE(PetData::load()->isHome());
    // What the start-up wiring gives the pet for a brick, counted.
    int given = 0;
    // Counts only the bricks that arrive while the pet is at home. The handler is static and
    // refers to a local variable, and TearDown does not reset it, so the test takes it away again
    // at its end.
    BrickAnimation::setArrivalHandler([&given](eng::Node*, bool home) { given += home ? 1 : 0; });
    // The same level is cleared twice. The first round records it as finished, which makes the
    // second a repeated clear. The animation node exists in both rounds, and only the number of
    // bricks that arrive differs.
    for (bool first : {true, false}) {
        app_->runScene(eng::Scene::create());
        play(source->getLevels()[1].get());
        solve();
        EXPECT_EQ(scene_->isFirstClear(), first);
        BrickAnimation* bricks = findChild<BrickAnimation>(scene_.get());
        ASSERT_TRUE(bricks);
        // The badge's place in the top-right corner.
        const eng::Rect slot = bricks->getBadge()->getBoundingBox();
        EXPECT_FLOAT_EQ(slot.maxX(), 750.f - 12.f);
        EXPECT_FLOAT_EQ(slot.maxY(), 1334.f - 12.f);
        app_->advance(3.0);
        EXPECT_EQ(bricks->getArrivedCount(), first ? BrickAnimation::kBricks : 0);
    }
    // Five bricks for the pet at home, from the first clear only.
    EXPECT_EQ(given, 5);
    BrickAnimation::setArrivalHandler(nullptr);
}

TEST_F(PuzzleScene, SharingSpeaksThePlayersLanguageOrThePlatforms) {
    const std::string savedSite = nimbo::BuildConfig::shared().webSiteUrl;
    // The site address goes into the shared links. TearDown knows nothing of it, so the test puts
    // the saved value back itself.
    nimbo::BuildConfig::shared().webSiteUrl = "https://tessaly.example/";
    eng::RefPtr<LevelDataSource> mine(LevelDataSource::create(LevelDataSourceType::Mine));
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    eng::RefPtr<LevelData> own(threePieceLevel());
    own->shareCode = "ab c/d";
    mine->append(own.get());
    eng::RefPtr<LevelData> other(threePieceLevel());
    other->id = 321;
    recent->append(other.get());
    // A stored time for level 321 is what lets the share message name 47 seconds.
    StateManager::getInstance().setFinishTime(321, 47);
    const struct {
        LevelData* level;
        int platform;
        int language;
        const char* message;
    } cases[] = {
        {mine->getLevels()[0].get(), nimbo::kSocialShareSheet, kLanguageEnglish,
         "I created a puzzle in #Tessaly. Can you resolve it? #TessalyBuilder"},
        {mine->getLevels()[0].get(), nimbo::kSocialWeChat, kLanguageEnglish,
         "我在《Tessaly》中创建的拼图，快来试试吧!"},
        {recent->getLevels()[0].get(), nimbo::kSocialFacebook, kLanguageEnglish,
         "Found an amazing puzzle in #Tessaly"},
        {recent->getLevels()[0].get(), nimbo::kSocialShareSheet, kLanguageChinese,
         "我47秒钟完成了这个拼图，不服来战!"},
    };
    // On WeChat the message is Chinese although the player's language is English, and the share
    // sheet follows the player's language. For Facebook the table has the English setting with an
    // English text.
    for (const auto& c : cases) {
        Settings::setLang(c.language);
        host_.clear();
        shareLevel(c.level, c.platform);
        ASSERT_EQ(host_.callsNamed("share").size(), 1u);
        const std::vector<std::string> args = host_.callsNamed("share")[0].args;
        EXPECT_EQ(args[0], std::to_string(c.platform));
        EXPECT_EQ(args[1], "");
        EXPECT_EQ(args[2], c.message);
        EXPECT_EQ(args[3], "");
        // The share code goes into a URL, so it is percent-encoded: the space in "ab c/d" becomes
        // %20 and the slash %2F.
        EXPECT_EQ(args[4], "https://tessaly.example/share?code=" +
                               (c.level->isMine() ? std::string("ab%20c%2Fd") : std::string()));
    }
    EXPECT_EQ(getPlatformIcon(nimbo::kSocialQZone), "share/btn_qzone.png");
    EXPECT_EQ(getPlatformName(nimbo::kSocialWeChatMoments), "朋友圈");
    Settings::setLang(kLanguageEnglish);
    EXPECT_EQ(getPlatformName(nimbo::kSocialShareSheet), "Share");
    EXPECT_EQ(getPlatformIcon(nimbo::kSocialInstagram), "share/btn_more.png");
    nimbo::BuildConfig::shared().webSiteUrl = savedSite;
}

TEST_F(PuzzleScene, PreviewLayerShowsTheLevelLargeAnimatesItAndClosesOnce) {
    eng::RefPtr<LevelData> level(makeLevel({{{5, 5, {3, 10}}}, rectPiece(6, 5, 2, 1, 4)}, 0.5f));
    app_->runScene(eng::Scene::create());
    app_->tick();
    PreviewLayer* preview = PreviewLayer::show(level.get());
    ASSERT_TRUE(preview);
    // Closing takes the layer out of the scene. The extra reference keeps it readable afterwards,
    // when its parent is checked.
    eng::RefPtr<PreviewLayer> keep(preview);
    app_->advance(1.0);
    // The picture settles above the centre at its fitted scale; the tool bar and the replay button show.
    const eng::Node* content = preview->getContentNode();
    EXPECT_NEAR(content->getPositionY(), 667.f + PreviewLayer::kRaise, 0.5f);
    EXPECT_NEAR(content->getScale(), 1.f, 1e-4);
    EXPECT_EQ(content->getOpacity(), 255);
    ASSERT_TRUE(preview->getToolBar());
    EXPECT_EQ(preview->getReplayButton()->getText(), "REPLAY");
    // The two-frame cell changes colour every half second.
    const eng::SpriteFrame* first = preview->getCellSprite(5, 5)->getSpriteFrame();
    app_->advance(0.5);
    // Which of the two frames comes first is not assumed. With two frames one change every half
    // second is enough to show the other one, while the still cell beside it keeps colour 4.
    EXPECT_NE(preview->getCellSprite(5, 5)->getSpriteFrame(), first);
    EXPECT_EQ(preview->getCellSprite(6, 5)->getSpriteFrame(), colorFrame(4));

    // Touches stay on the layer; the back key closes it, once.
    app_->tap({375.f, 150.f});
    app_->pressBack();
    EXPECT_TRUE(preview->isClosing());
    // A second call while the layer is already closing must change nothing: the layer still goes
    // away once, which the missing parent shows after the animation.
    preview->close();
    app_->advance(1.5);
    EXPECT_FALSE(preview->getParent());

    // Replay plays the level.
    PreviewLayer* again = PreviewLayer::show(level.get());
    ASSERT_TRUE(again);
    app_->advance(1.0);
    app_->tap(centreOf(again->getReplayButton()));
    app_->advance(1.5);
    auto* game = dynamic_cast<GameScene*>(app_->runningScene());
    ASSERT_TRUE(game);
    // The replay button leaves the layer and opens a puzzle scene on the very same level object,
    // not on a copy.
    EXPECT_EQ(game->getLevel(), level.get());
}
