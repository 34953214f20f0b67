// Level thumbnails: fitting a picture into a box, the border bars at concave corners, greyed and coloured
// bricks, animation, and a recycled thumbnail that is rebound while its first level is still loading.
#include "game/ui/LevelThumb.h"
#include "game/ui/LevelThumb2.h"

#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteBatchNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/library/LevelDataCache.h"
#include "game/library/StateManager.h"
#include "game/ui/CellSprites.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace game;
using testsupport::makeLevel;
using testsupport::rectPiece;

namespace {

class LevelThumbs : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        // The fixture's writable directory (the level file cache, the finish times) replaces the app's.
        app_ = std::make_unique<eng::HeadlessApp>();
        GameStorageFixture::SetUp();
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        root_ = eng::Scene::create();
        app_->runScene(root_.get());
        app_->tick();
    }
    void TearDown() override {
        root_ = nullptr;
        app_->runUntilIdle();
        GameStorageFixture::TearDown();
        app_.reset();
    }

    // The sprite frames of the visible cell sprites of a recycled thumbnail, in batch order.
    static std::vector<const eng::SpriteFrame*> shownCells(const LevelThumb2* thumb) {
        std::vector<const eng::SpriteFrame*> frames;
        for (const auto& child : thumb->getBatch()->getChildren())
            if (child->isVisible())
                frames.push_back(frameOf(child.get()));
        return frames;
    }

    static const eng::SpriteFrame* frameOf(const eng::Node* node) {
        return static_cast<const eng::Sprite*>(node)->getSpriteFrame();
    }
    static const eng::SpriteFrame* named(const std::string& name) {
        return eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    }

    std::unique_ptr<eng::HeadlessApp> app_;
    eng::RefPtr<eng::Scene> root_;
    testsupport::SavedSearchPaths searchPaths_;
};

TEST_F(LevelThumbs, PictureIsScaledToFitAndCentred) {
    // 10 x 10 cells into 200 x 100: the height decides, s = 100 / 420.
    eng::RefPtr<LevelData> level(makeLevel({rectPiece(3, 2, 10, 5, 4), rectPiece(3, 7, 10, 5, 9)}));
    LevelThumb* thumb = LevelThumb::create(level.get(), {200.f, 100.f}, 0.f, true);
    ASSERT_TRUE(thumb);
    const float s = 100.f / 420.f;
    EXPECT_FLOAT_EQ(thumb->getGeometry().scale, s);
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const eng::Sprite* cell : thumb->getCellSprites()) {
        EXPECT_FLOAT_EQ(cell->getScale(), s);
        left = std::min(left, cell->getPositionX() - 21 * s);
        right = std::max(right, cell->getPositionX() + 21 * s);
        bottom = std::min(bottom, cell->getPositionY() - 21 * s);
        top = std::max(top, cell->getPositionY() + 21 * s);
    }
    EXPECT_EQ(thumb->getCellSprites().size(), 100u);
    EXPECT_NEAR(left, 50.f, 1e-3);
    EXPECT_NEAR(right, 150.f, 1e-3);
    EXPECT_NEAR(bottom, 0.f, 1e-3);
    EXPECT_NEAR(top, 100.f, 1e-3);
}

TEST_F(LevelThumbs, BorderBarsCloseConvexCornersAndStopShortAtConcaveOnes) {
    // An L: the bars beside the inner corner are 4 points shorter than the 8 points of overhang.
    eng::RefPtr<LevelData> level(makeLevel({{{0, 0, {3}}, {1, 0, {3}}, {0, 1, {3}}}}));
    LevelThumb* thumb = LevelThumb::create(level.get(), {84.f, 84.f}, 18.f, true);
    ASSERT_TRUE(thumb);
    std::vector<float> bars, shadows;
    for (const auto& child : thumb->getBatch()->getChildren()) {
        if (frameOf(child.get()) == named("stage/border.png"))
            bars.push_back(child->getScaleX() * 40.f);
        else if (frameOf(child.get()) == named("stage/shadow.png"))
            shadows.push_back(child->getScaleX() * 40.f);
    }
    std::sort(bars.begin(), bars.end());
    const std::vector<float> expected = {46.f, 46.f, 50.f, 50.f, 92.f, 92.f};
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i], expected[i], 1e-3) << i;
    EXPECT_EQ(shadows, std::vector<float>{84.f});
}

TEST_F(LevelThumbs, BricksAreGreyUntilTheLevelIsFinishedUnlessAlwaysColoured) {
    const struct {
        bool finished;
        bool alwaysColoured;
        bool coloured;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    int32_t id = 77;
    for (const auto& c : cases) {
        eng::RefPtr<LevelData> level(makeLevel({{{0, 0, {3}}}}));
        level->id = ++id;
        if (c.finished)
            StateManager::getInstance().setFinishTime(level->id, 30);
        LevelThumb* thumb = LevelThumb::create(level.get(), {42.f, 42.f}, 0.f, c.alwaysColoured);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(frameOf(thumb->getCellSprites().at(0)),
                  named(c.coloured ? getColorRes(3) : getGrayColorRes(3)))
            << "finished " << c.finished << ", always coloured " << c.alwaysColoured;
    }
}

TEST_F(LevelThumbs, AnimationStepsTheFramesAndRestartsFromTheFirst) {
    eng::RefPtr<LevelData> level(makeLevel({{{0, 0, {3, 10}}, {1, 0, {4}}}}, 0.5f));
    LevelThumb* grey = LevelThumb::create(level.get(), {84.f, 42.f}, 0.f, false);
    ASSERT_TRUE(grey);
    root_->addChild(grey);
    grey->startAnimating();
    app_->advance(0.51);
    // Greyed bricks animate greyed.
    EXPECT_EQ(frameOf(grey->getCellSprites()[0]), named(getGrayColorRes(10)));

    LevelThumb* thumb = LevelThumb::create(level.get(), {84.f, 42.f}, 0.f, true);
    root_->addChild(thumb);
    thumb->startAnimating();
    app_->advance(0.51);
    EXPECT_EQ(thumb->getFrame(), 1);
    EXPECT_EQ(thumb->getCellSprites()[0]->getSpriteFrame(), named(getColorRes(10)));
    // A cell with one colour has no colour in frame 1 and keeps its own.
    EXPECT_EQ(thumb->getCellSprites()[1]->getSpriteFrame(), named(getColorRes(4)));
    // Starting again while running changes nothing.
    thumb->startAnimating();
    EXPECT_EQ(frameOf(thumb->getCellSprites()[0]), named(getColorRes(10)));
    thumb->stopAnimating();
    app_->advance(1.0);
    EXPECT_EQ(thumb->getFrame(), 1);
    // Started again after a stop, it shows the first frame at once.
    thumb->startAnimating();
    EXPECT_EQ(thumb->getFrame(), 0);
    EXPECT_EQ(frameOf(thumb->getCellSprites()[0]), named(getColorRes(3)));
}

TEST_F(LevelThumbs, RecycledThumbnailAnimatesEachCellWithItsOwnColours) {
    // In frame 1 the first cell has no valid colour (it keeps frame 0's); the cells after it still get
    // their own frame-1 colours.
    eng::RefPtr<LevelData> level(makeLevel({{{0, 0, {3, 30}}, {1, 0, {4, 10}}, {2, 0, {5, 14}}}}, 0.5f));
    LevelThumb2* thumb = LevelThumb2::create({126.f, 42.f});
    root_->addChild(thumb);
    thumb->setData(level.get());
    using Frames = std::vector<const eng::SpriteFrame*>;
    ASSERT_EQ(shownCells(thumb),
              (Frames{named(getColorRes(3)), named(getColorRes(4)), named(getColorRes(5))}));
    app_->advance(0.51);
    EXPECT_EQ(thumb->getFrame(), 1);
    EXPECT_EQ(shownCells(thumb),
              (Frames{named(getColorRes(3)), named(getColorRes(10)), named(getColorRes(14))}));
    app_->advance(0.5);
    EXPECT_EQ(shownCells(thumb),
              (Frames{named(getColorRes(3)), named(getColorRes(4)), named(getColorRes(5))}));
}

TEST_F(LevelThumbs, ThumbnailReboundDuringALoadNeverDrawsTheOldLevel) {
    // Level A's picture is in the level file cache and loads in the background; B's is attached.
    const int idA = 123456;
    LevelDataCache::shared().clear(idA);
    eng::RefPtr<LevelData> pictureA(makeLevel({rectPiece(0, 0, 3, 3, 10)}));
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(LevelDataCache::getCacheFile(idA),
                                                        pictureA->data->toJson().dump()));
    eng::RefPtr<LevelData> a(LevelData::create(idA));
    eng::RefPtr<LevelData> b(makeLevel({rectPiece(0, 0, 2, 1, 4)}));

    // The thumbnail showed another level before.
    eng::RefPtr<LevelData> before(makeLevel({rectPiece(0, 0, 4, 1, 7)}));
    LevelThumb2* thumb = LevelThumb2::create({100.f, 100.f});
    root_->addChild(thumb);
    thumb->setData(before.get());
    ASSERT_EQ(shownCells(thumb).size(), 4u);

    // While A loads, nothing of the level before is left.
    thumb->setData(a.get());
    ASSERT_TRUE(a->isLoading());
    EXPECT_TRUE(shownCells(thumb).empty());
    thumb->setData(b.get());
    app_->runUntilIdle();
    app_->tick();

    ASSERT_TRUE(a->data) << "A finished loading";
    EXPECT_EQ(shownCells(thumb), std::vector<const eng::SpriteFrame*>(2, named(getColorRes(4))));

    // Rebinding to A now draws A at once, reusing the four sprites and adding five.
    thumb->setData(a.get());
    EXPECT_EQ(thumb->getBatch()->getChildrenCount(), 9u);
    EXPECT_EQ(shownCells(thumb), std::vector<const eng::SpriteFrame*>(9, named(getColorRes(10))));
    LevelDataCache::shared().clear(idA);
}

} // namespace
