// A player working through a small big puzzle: slices played with injected touches, the overview
// between them, the video before the last slice, and the progress the store keeps.
#include "game/big/BigGameScene.h"

#include "game/big/BigLevelCell.h"
#include "game/big/BigLevelWidget.h"
#include "game/big/BigPreviewScene.h"
#include "game/big/SmallShape.h"
#include "game/big/SmallShapeDrawer.h"
#include "game/economy/AdManager.h"
#include "game/library/BigLevelStore.h"
#include "game/play/RevealDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace game;

namespace {

// A 4 x 3 picture over two frames in three slices, placed far from the board's own cells: the bottom
// row as two pieces (one an L reaching up), the rest of the middle row, and the top row.
BigLevel* smallBigPuzzle() {
    const int w = 4, h = 3;
    std::vector<int> bitmap(size_t(w * h * 2), 1);
    for (int i = w * h; i < 2 * w * h; ++i)
        bitmap[size_t(i)] = 2;
    nlohmann::json object = {{"w", w},
                             {"h", h},
                             {"frames", 2},
                             {"speed", 0.5},
                             {"palette", {0xFFE04040u, 0xFF40A0E0u}},
                             {"bitmap", bitmap},
                             {"slices",
                              {{{"color", 0xFFB0B8C8u}, {"slices", {{0, 0, 1, 0, 0, 1}, {2, 0, 3, 0}}}},
                               {{"color", 0xFFC0C8D8u}, {"slices", {{1, 1, 2, 1, 3, 1}}}},
                               {{"color", 0xFFD0D8E8u}, {"slices", {{0, 2, 1, 2}, {2, 2, 3, 2}}}}}},
                             {"desc", {{"en", "A small test picture"}, {"zh", "测试"}}}};
    return BigLevel::fromMsgPack(7, nlohmann::json::to_msgpack(object), false);
}

// A `w` x `h` picture, empty but for `slices`: each a list of small slices as cell lists.
BigLevel* pictureWith(int id, int w, int h, const std::vector<std::vector<std::vector<int>>>& slices) {
    std::vector<int> bitmap(size_t(w * h), 0);
    nlohmann::json sliceObjects = nlohmann::json::array();
    for (const auto& slice : slices) {
        for (const auto& small : slice)
            for (size_t i = 0; i + 1 < small.size(); i += 2)
                bitmap[size_t(small[i] + w * small[i + 1])] = 1;
        sliceObjects.push_back({{"color", 0xFFB0B8C8u}, {"slices", slice}});
    }
    nlohmann::json object = {{"w", w},       {"h", h},           {"frames", 1},          {"speed", 0.5},
                             {"palette", {0xFFE04040u}}, {"bitmap", bitmap}, {"slices", sliceObjects},
                             {"desc", {{"en", "Test"}, {"zh", "测试"}}}};
    return BigLevel::fromMsgPack(id, nlohmann::json::to_msgpack(object), false);
}

// A picture of `n` one-cell slices in a row.
BigLevel* rowOfSlices(int id, int n) {
    std::vector<std::vector<std::vector<int>>> slices;
    for (int i = 0; i < n; ++i)
        slices.push_back({{i, 0}});
    return pictureWith(id, n, 1, slices);
}

// The child the overview's widget adds to the scene for a slice in flight.
eng::Node* flyingNode(eng::Scene* scene, const BigLevelWidget* widget) {
    for (const auto& child : scene->getChildren())
        if (child.get() != widget && child->getLocalZOrder() == 50)
            return child.get();
    return nullptr;
}

// World position of the centre of big-picture cell `cell` in a node that lays cells out at 42 points from
// cell (0, 0) at its origin.
eng::Vec2 centreIn(const eng::Node* node, IVec2 cell) {
    return node->convertToWorldSpace({(float(cell.x) + 0.5f) * kGridWidth, (float(cell.y) + 0.5f) * kGridWidth});
}

void expectNear(eng::Vec2 actual, eng::Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

class BigPuzzleStory : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        app_ = std::make_unique<eng::HeadlessApp>();
        GameStorageFixture::SetUp();
        searchPaths_.use();
        for (const char* sheet : {"res/v2.plist", "res/done.plist", "res/gallery.plist", "res/shop.plist", "res/home.plist"})
            ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
        SceneStack::clear();
        SceneStack::setHomeFactory([this] {
            home_ = eng::Scene::create();
            return home_.get();
        });
        level_ = smallBigPuzzle();
        ASSERT_TRUE(level_);
        BigLevelStore::shared().put(0, level_.get());
    }
    void TearDown() override {
        level_ = nullptr;
        home_ = nullptr;
        SceneStack::clear();
        SceneStack::setHomeFactory(nullptr);
        app_->runUntilIdle();
        GameStorageFixture::TearDown();
        app_.reset();
    }

    BigGameScene* game() const { return dynamic_cast<BigGameScene*>(app_->runningScene()); }
    BigPreviewScene* overview() const { return dynamic_cast<BigPreviewScene*>(app_->runningScene()); }

    // Carries the piece's centre onto its own place on the board with a press, a lift, one move and a
    // release.
    void dragHome(SmallShape* shape) {
        BigGameScene* scene = game();
        const eng::Vec2 from = shape->getWorldPosition();
        app_->touchDown(from);
        app_->advance(0.15);
        const eng::Vec2 lifted = shape->getWorldPosition();
        const eng::Vec2 target =
            scene->getBoard()->convertToWorldSpace(shape->boardPosition(shape->getOrigin()));
        app_->touchMove(from + (target - lifted));
        app_->tick();
        app_->touchUp(from + (target - lifted));
        app_->advance(0.3);
    }
    void playSliceByHand() {
        BigGameScene* scene = game();
        ASSERT_TRUE(scene);
        std::vector<eng::RefPtr<SmallShape>> pieces = scene->getAllShapes();
        for (const auto& piece : pieces)
            dragHome(piece.get());
    }
    std::string playButtonText() const {
        for (const auto& child : overview()->getPlayButton()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child.get()))
                return label->getString();
        return {};
    }
    size_t count(const std::string& event) const {
        auto events = host_.events();
        return size_t(std::count(events.begin(), events.end(), event));
    }

    std::unique_ptr<eng::HeadlessApp> app_;
    testsupport::RecordingHost host_;
    eng::RefPtr<BigLevel> level_;
    eng::RefPtr<eng::Scene> home_;
    testsupport::SavedSearchPaths searchPaths_;
};

TEST_F(BigPuzzleStory, SlicesArePlayedOneByOneUntilThePictureIsWhole) {
    eng::RefPtr<eng::Scene> gallery = eng::Scene::create();
    app_->runScene(gallery.get());
    app_->tick();
    BigGameScene::push(level_.get(), -1);
    app_->advance(0.5);

    // Slice 0: the bottom row, centred on the board; the L piece can be taken by its empty corner.
    ASSERT_TRUE(game());
    EXPECT_EQ(game()->getSliceIndex(), 0);
    EXPECT_FALSE(game()->isFromPreview());
    EXPECT_EQ(game()->getBoard()->getPosition(), BigGameScene::boardOffsetFor({0, 0, 4, 2}));
    EXPECT_EQ(game()->getDrawer()->getShapes().size(), 2u);
    // The pet badge sits in its place at the top right, as over a level.
    ASSERT_TRUE(game()->getChildByTag(BasicGame::kTagPetSlot));
    EXPECT_FALSE(game()->getChildByTag(BasicGame::kTagPetSlot)->getChildren().empty());
    playSliceByHand();
    EXPECT_EQ(level_->getFinishCount(), 1);
    EXPECT_EQ(count("Game_Clear"), 1u);
    EXPECT_EQ(count("Burger_clear_1"), 1u);
    app_->advance(0.6);

    // The overview: the first slice is in the picture, the rest in their slice colours.
    ASSERT_TRUE(overview());
    EXPECT_EQ(playButtonText(), "CONTINUE");
    EXPECT_TRUE(overview()->getWidget()->getCellSprite({0, 1}));
    EXPECT_TRUE(overview()->getWidget()->getCellSprite({3, 0}));
    EXPECT_FALSE(overview()->getWidget()->getCellSprite({1, 1}));

    // Slice 1 from the overview; given up, it comes back to a fresh overview, progress kept.
    overview()->startPlay();
    app_->advance(0.6);
    ASSERT_TRUE(game());
    EXPECT_EQ(game()->getSliceIndex(), 1);
    EXPECT_TRUE(game()->isFromPreview());
    game()->back();
    app_->advance(0.5);
    ASSERT_TRUE(overview());
    EXPECT_EQ(count("Game_Cancel"), 1u);
    EXPECT_EQ(level_->getFinishCount(), 1);

    overview()->startPlay();
    app_->advance(0.6);
    // A hint: the ghost on the piece's place, the finger; only the hinted piece can be taken meanwhile.
    ASSERT_TRUE(game()->canShowHint());
    game()->showHint();
    ASSERT_TRUE(game()->getHintShape());
    EXPECT_TRUE(game()->getHintNode());
    EXPECT_TRUE(game()->getHintFinger());
    EXPECT_FALSE(game()->canShowHint());
    EXPECT_EQ(count("hint"), 1u);
    // The answer: the slice's picture in the reveal dialog.
    game()->revealResult();
    app_->advance(0.3);
    eng::RefPtr<RevealDialog> reveal;
    for (const auto& child : app_->runningScene()->getChildren())
        if (auto* dialog = dynamic_cast<RevealDialog*>(child.get()))
            reveal = dialog;
    ASSERT_TRUE(reveal);
    reveal->dismiss();
    app_->advance(0.5);
    playSliceByHand();
    EXPECT_FALSE(game() && game()->getHintNode());
    EXPECT_EQ(level_->getFinishCount(), 2);
    app_->advance(0.6);

    // The last slice takes a video: nothing starts until the reward arrives.
    ASSERT_TRUE(overview());
    EXPECT_TRUE(level_->isNextLocked());
    overview()->startPlay();
    app_->advance(0.6);
    ASSERT_TRUE(overview());
    EXPECT_TRUE(overview()->isWaitingForVideo());
    overview()->onRewardReceived(kAdUnlockBig);
    app_->advance(0.6);
    ASSERT_TRUE(game());
    EXPECT_EQ(game()->getSliceIndex(), 2);
    playSliceByHand();
    EXPECT_TRUE(level_->isFinished());
    EXPECT_EQ(count("Big_Puzzle_finish"), 1u);
    app_->advance(0.6);

    // The whole picture; back leads to the screen below the first slice.
    ASSERT_TRUE(overview());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (level_->contains({x, y})) {
                EXPECT_TRUE(overview()->getWidget()->getCellSprite({x, y})) << x << "," << y;
            }
        }
    }
    {
        eng::Node* back = overview()->getBackButton();
        const eng::Size size = back->getContentSize();
        const eng::Vec2 at = back->convertToWorldSpace({size.width / 2, size.height / 2});
        app_->touchDown(at);
        app_->touchUp(at);
    }
    app_->advance(0.5);
    EXPECT_FALSE(overview());
    EXPECT_FALSE(game());

    // Progress outlives the process; a replay starts again from slice 0 and counts from 1.
    BigLevelStore::unload();
    BigLevelStore::shared().put(0, level_.get());
    EXPECT_TRUE(level_->isFinished());
    EXPECT_EQ(level_->getNextIndex(), 0);
}

TEST_F(BigPuzzleStory, GalleryCellTellsWhatComesNext) {
    eng::RefPtr<BigLevelCell> cell = BigLevelCell::create();
    ASSERT_TRUE(cell);
    auto text = [&] {
        for (const auto& child : cell->getPlayButton()->getChildren())
            if (auto* label = dynamic_cast<eng::Label*>(child.get()))
                return label->getString();
        return std::string();
    };
    cell->bindData(level_.get(), true);
    EXPECT_TRUE(cell->getLockIcon()->isVisible());
    EXPECT_FALSE(cell->getPlayButton()->isVisible());
    cell->bindData(level_.get(), false);
    EXPECT_EQ(text(), "PLAY NOW");
    level_->setFinishCount(1);
    cell->bindData(level_.get(), false);
    EXPECT_EQ(text(), "CONTINUE");
    level_->setFinishCount(3);
    cell->bindData(level_.get(), false);
    EXPECT_EQ(text(), "REPLAY");
}

TEST_F(BigPuzzleStory, TheOverviewFliesSlicesBetweenThePictureAndTheSliceBoard) {
    // Slice 0 just completed; slice 1 comes next. Where the slice screen shows each of their cells:
    level_->setFinishCount(1);
    eng::RefPtr<BigGameScene> done = BigGameScene::create(level_.get(), 0, false);
    eng::RefPtr<BigGameScene> next = BigGameScene::create(level_.get(), 1, true);
    ASSERT_TRUE(done && next);
    auto onBoard = [](BigGameScene* scene, IVec2 cell) { return scene->getBoard()->convertToWorldSpace(cell.toGL()); };

    eng::RefPtr<BigPreviewScene> scene = BigPreviewScene::create(level_.get(), 0);
    app_->runScene(scene.get());
    app_->tick();
    BigLevelWidget* widget = scene->getWidget();
    const float s = widget->getCellScale() * widget->getScale();
    auto inPicture = [widget](IVec2 cell) { return centreIn(widget->getPicture(), cell); };
    // The arriving slice is left out of the picture until it lands.
    EXPECT_FALSE(widget->getCellSprite({0, 0}));

    // It starts as it lay on the slice board, full size, and lands on its place in the picture at the
    // picture's scale after half the time.
    scene->startEnterAnimation(0.4f);
    eng::RefPtr<eng::Node> flying = flyingNode(scene.get(), widget);
    ASSERT_TRUE(flying);
    EXPECT_FLOAT_EQ(flying->getScale(), 1.f);
    for (IVec2 cell : {IVec2(0, 0), IVec2(3, 0), IVec2(0, 1)})
        expectNear(centreIn(flying.get(), cell), onBoard(done.get(), cell), "from the board");
    app_->advance(0.2);
    app_->tick();
    EXPECT_NEAR(flying->getScale(), s, 1e-4f);
    for (IVec2 cell : {IVec2(0, 0), IVec2(3, 0), IVec2(0, 1)})
        expectNear(centreIn(flying.get(), cell), inPicture(cell), "into the picture");
    EXPECT_TRUE(widget->getCellSprite({0, 0}));
    app_->advance(0.3);
    EXPECT_FALSE(flying->getParent());

    // Leaving for slice 1: its outline starts on its place in the picture at the picture's scale and
    // grows onto the slice board in half the time.
    widget->startExitAnimation(0.4f);
    eng::RefPtr<eng::Node> outline = flyingNode(scene.get(), widget);
    ASSERT_TRUE(outline);
    EXPECT_NEAR(outline->getScale(), s, 1e-4f);
    for (IVec2 cell : {IVec2(1, 1), IVec2(3, 1)})
        expectNear(centreIn(outline.get(), cell), inPicture(cell), "from the picture");
    app_->advance(0.2);
    app_->tick();
    EXPECT_NEAR(outline->getScale(), 1.f, 1e-4f);
    for (IVec2 cell : {IVec2(1, 1), IVec2(3, 1)})
        expectNear(centreIn(outline.get(), cell), onBoard(next.get(), cell), "onto the board");
}

TEST_F(BigPuzzleStory, ASliceIsCentredOnTheBoard) {
    // A 10 x 6 slice at (20, 30) of a 30 x 36 picture lies with its lower-left cell on board cell (3, 6).
    std::vector<int> bottomHalf, topHalf;
    for (int y = 30; y < 36; ++y)
        for (int x = 20; x < 30; ++x)
            (y < 33 ? bottomHalf : topHalf).insert((y < 33 ? bottomHalf : topHalf).end(), {x, y});
    eng::RefPtr<BigLevel> picture = pictureWith(3, 30, 36, {{bottomHalf, topHalf}});
    ASSERT_TRUE(picture);
    eng::RefPtr<BigGameScene> scene = BigGameScene::create(picture.get(), 0, false);
    ASSERT_TRUE(scene);
    expectNear(scene->getBoard()->convertToWorldSpace(IVec2(20, 30).toGL()), IVec2(3, 6).toGL(), "corner");
    expectNear(scene->getBoard()->convertToWorldSpace(IVec2(29, 35).toGL()), IVec2(12, 11).toGL(), "far corner");

    // Other sizes: centred, the odd cell to the left and below.
    struct Case {
        IRect bounds;
        IVec2 boardCell;
    };
    for (Case c : {Case{{0, 0, 16, 18}, {0, 0}}, Case{{0, 0, 4, 2}, {6, 8}}, Case{{5, 5, 3, 3}, {6, 7}},
                   Case{{40, 2, 16, 1}, {0, 8}}}) {
        const eng::Vec2 shifted = BigGameScene::boardOffsetFor(c.bounds) + IVec2(c.bounds.x, c.bounds.y).toGL();
        expectNear(shifted, c.boardCell.toGL(), std::to_string(c.bounds.x) + "," + std::to_string(c.bounds.y));
    }
}

TEST_F(BigPuzzleStory, OnlyTheFirstBigPuzzleReportsItsBurgerSlices) {
    // Five one-cell slices at position 0: slices 0, 3 and 4 have events of their own.
    eng::RefPtr<BigLevel> burger = rowOfSlices(7, 5);
    eng::RefPtr<BigLevel> other = rowOfSlices(1, 5);
    ASSERT_TRUE(burger && other);
    BigLevelStore::shared().put(0, burger.get());
    BigLevelStore::shared().put(1, other.get());
    eng::RefPtr<eng::Scene> gallery = eng::Scene::create();
    app_->runScene(gallery.get());
    app_->tick();
    // The running counts of "Burger_clear_1", "Burger_clear_4" and "Burger_clear_all" after each slice.
    struct Case {
        BigLevel* level;
        int slice;
        std::vector<size_t> counts;
    };
    const std::vector<std::string> events{"Burger_clear_1", "Burger_clear_4", "Burger_clear_all"};
    const std::vector<Case> cases{{burger.get(), 0, {1, 0, 0}}, {burger.get(), 2, {1, 0, 0}},
                                  {burger.get(), 3, {1, 1, 0}}, {burger.get(), 4, {1, 1, 1}},
                                  {other.get(), 0, {1, 1, 1}},  {other.get(), 3, {1, 1, 1}},
                                  {other.get(), 4, {1, 1, 1}}};
    for (const Case& c : cases) {
        c.level->setFinishCount(c.slice);
        BigGameScene::push(c.level, -1);
        app_->advance(0.5);
        ASSERT_TRUE(game());
        ASSERT_EQ(game()->getSliceIndex(), c.slice);
        game()->solveNow();
        EXPECT_EQ(c.level->getFinishCount(), c.slice + 1);
        app_->advance(0.6);
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(count(events[i]), c.counts[i]) << events[i] << " after slice " << c.slice << " of id "
                                                     << c.level->getId();
        SceneStack::back();
        app_->advance(0.5);
    }
    EXPECT_EQ(count("Big_Puzzle_finish"), 2u);
}

} // namespace
