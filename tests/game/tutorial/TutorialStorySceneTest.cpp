#include "game/tutorial/TutorialScene.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/TextInput.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PetNameDialog.h"
#include "game/shell/GameWiring.h"
#include "game/shell/HomeScene.h"
#include "game/shell/SplashScene.h"
#include "game/tutorial/BirthDayDialog.h"
#include "game/tutorial/BoxPiece.h"
#include "game/tutorial/NumberField.h"
#include "game/tutorial/WizardNextButton.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"
#include "game/ui/TipsArrow.h"

#include "tests/support/NodeSearch.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace game;
using testsupport::findNode;

namespace {

struct TutorialStoryTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        host.setZipEntry("builtin.dat", "index",
                         nlohmann::json::to_msgpack(nlohmann::json::array({{{"id", 31}}, {{"id", 32}}})));
        LevelManager::unload();
        PetHomeHooks hooks;
        hooks.openBuiltinGallery = [this] { ++galleries; };
        hooks.openLevel = [this](LevelData* level) { opened.push_back(level); };
        installPetHomeHooks(std::move(hooks));
    }
    void TearDown() override {
        story = nullptr;
        splash = nullptr;
        installGameWiring();
        LevelManager::unload();
        ShellSceneFixture::TearDown();
    }

    // A launch: the splash loads, signs in and hands over; the scene it hands over to.
    eng::Scene* launch() {
        splash = SplashScene::create();
        app->runScene(splash.get());
        app->tick();
        app->runUntilIdle();
        app->tick();
        if (account.pending)
            account.answer(true);
        app->advance(SplashScene::kSignedInHomeDelay + SplashScene::kHomeTransitionSeconds + 0.2);
        splash = nullptr;
        return app->runningScene();
    }
    // The process ends: the saves are on disk and the records are read again by the next one.
    void relaunch() {
        story = nullptr;
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        PetData::unload();
        StateManager::unload();
        SceneStack::clear();
    }
    TutorialScene* startStory() {
        story = dynamic_cast<TutorialScene*>(launch());
        return story.get();
    }

    void dragPieceBy(BoxPiece* piece, eng::Vec2 by) {
        const eng::Vec2 from = piece->getPosition();
        app->drag(from, from + by);
        app->advance(0.2);
    }
    void dragPieceTo(BoxPiece* piece, eng::Vec2 to) { dragPieceBy(piece, to - piece->getPosition()); }

    void puzzleDone() {
        app->tap(getCenter());
        app->advance(0.5);
        for (int i = 0; i < BoxPiece::kCount; ++i)
            dragPieceTo(story->getPiece(i), story->getPiece(i)->getDest() + eng::Vec2(12.f, -9.f));
    }
    // NEXT once it has faded in.
    void next() {
        ASSERT_TRUE(story->getNextButton());
        app->advance(0.9);
        tapNode(story->getNextButton());
        app->tick();
    }
    bool eventSent(const std::string& name) const {
        auto events = host.events();
        return std::find(events.begin(), events.end(), name) != events.end();
    }

    eng::RefPtr<SplashScene> splash;
    eng::RefPtr<TutorialScene> story;
    int galleries = 0;
    std::vector<LevelData*> opened;
};

} // namespace

// The whole story from a fresh install: the text, the box, the dog, its name, the birthday, the play
// button, the first level and the home screen; the next launch goes home.
TEST_F(TutorialStoryTest, FirstLaunchToTheHomeScreen) {
    ASSERT_TRUE(startStory()) << "a fresh install opens the story";
    EXPECT_TRUE(eventSent("Tutorial_view"));
    EXPECT_EQ(story->getStep(), TutorialScene::kIntroStep);
    ASSERT_TRUE(story->getChildByTag(TutorialScene::kIntroTag));

    // A long press and a drag on the text do not move on; a quick tap does.
    app->touchDown(getCenter());
    app->advance(1.5);
    app->touchUp(getCenter());
    app->drag(getCenter(), getCenter() + eng::Vec2(30.f, 0.f));
    EXPECT_EQ(story->getStep(), TutorialScene::kIntroStep);
    app->tap(getCenter() + eng::Vec2(0.f, 100.f));
    EXPECT_EQ(story->getStep(), TutorialScene::kPuzzleStep);
    EXPECT_FALSE(story->getNextButton());
    app->advance(0.5);
    EXPECT_FALSE(story->getChildByTag(TutorialScene::kIntroTag)) << "the text slid away";
    eng::Node* puzzle = story->getChildByTag(TutorialScene::kPuzzleTag);
    ASSERT_TRUE(puzzle);
    EXPECT_EQ(puzzle->getPosition(), eng::Vec2(0.f, 0.f)) << "the puzzle slid in";

    // Only the piece to place next answers; a piece 40 points off stays where it was dropped, 39 snaps.
    BoxPiece* first = story->getPiece(0);
    BoxPiece* second = story->getPiece(1);
    const eng::Vec2 secondStart = second->getPosition();
    auto near = [](eng::Vec2 a, eng::Vec2 b) {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f;
    };
    dragPieceTo(second, second->getDest());
    EXPECT_EQ(second->getPosition(), secondStart);
    EXPECT_EQ(story->getNextPiece(), 0);
    dragPieceTo(first, first->getDest() + eng::Vec2(40.f, 39.f));
    EXPECT_TRUE(near(first->getPosition(), first->getDest() + eng::Vec2(40.f, 39.f)))
        << "stays where dropped";
    EXPECT_EQ(story->getNextPiece(), 0);
    dragPieceTo(first, first->getDest() + eng::Vec2(39.f, -39.f));
    EXPECT_EQ(first->getPosition(), first->getDest()) << "snapped";
    EXPECT_EQ(story->getNextPiece(), 1);
    // The finger now shows the second piece the way to its place: it moves along the line between them.
    const eng::Vec2 way = second->getDest() - second->getPosition();
    const eng::Vec2 along = story->getFinger()->getPosition() + eng::Vec2(0.f, 80.f) - second->getPosition();
    EXPECT_LT(std::abs(way.x * along.y - way.y * along.x) / std::hypot(way.x, way.y), 1.f);
    EXPECT_GT(along.x * way.x + along.y * way.y, 0.f);
    dragPieceTo(second, second->getDest());
    dragPieceTo(story->getPiece(2), story->getPiece(2)->getDest() + eng::Vec2(-20.f, 20.f));
    EXPECT_TRUE(eventSent("Tutorial_puzzle_finish"));
    EXPECT_EQ(story->getStep(), TutorialScene::kDogStep);
    EXPECT_FALSE(story->getChildByTag(TutorialScene::kPuzzleTag));

    // The dog comes out of its box, held still while it drops into place, then plays the animation.
    auto* dog = dynamic_cast<Pet*>(story->getDog());
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->getAnimation(), kPetOutBox);
    app->advance(0.9); // 1.1 s since the last piece
    EXPECT_EQ(dog->getFrame(), 0) << "held until it has landed";
    app->advance(0.3);
    EXPECT_FLOAT_EQ(dog->getScale(), 11.f);
    EXPECT_TRUE(near(dog->getPosition(), getCenter() + eng::Vec2(0.f, 62.f)));
    EXPECT_FALSE(story->getNextButton());
    app->advance(Pet::kFrameSeconds * Pet::getFrameCount(kPetOutBox));

    // Its three messages, then the name.
    EXPECT_EQ(story->getDogText(), L_STR(4));
    EXPECT_TRUE(dog->isShowingTips());
    next();
    EXPECT_EQ(story->getDogText(), L_STR(5));
    next();
    EXPECT_EQ(story->getDogText(), L_STR(6));
    next();
    EXPECT_FALSE(story->getNextButton());
    app->advance(0.5);
    EXPECT_FALSE(dog->isShowingTips()) << "hidden under the name dialog";
    eng::RefPtr<PetNameDialog> names(findNode<PetNameDialog>(story.get()));
    ASSERT_TRUE(names);
    names->getEditView()->setText("   ");
    tapNode(names->getSaveButton());
    EXPECT_FALSE(names->isDismissed()) << "a blank name is refused";
    names->getEditView()->setText("  Lucky ");
    tapNode(names->getSaveButton());
    EXPECT_EQ(PetData::load()->getName(), "Lucky");
    EXPECT_TRUE(eventSent("Tutorial_dog_name_save"));

    // The birthday.
    EXPECT_EQ(story->getDogText(), L_STR(7));
    next();
    EXPECT_EQ(story->getDogText(), L_STR(11));
    next();
    app->advance(0.5);
    eng::RefPtr<BirthDayDialog> birthday(findNode<BirthDayDialog>(story.get()));
    ASSERT_TRUE(birthday);
    auto& keyboard = eng::TextInput::getInstance();
    keyboard.insertText("3");
    keyboard.insertText("17");
    keyboard.insertText("2012");
    EXPECT_EQ(birthday->getYearField()->getValue(), 2012);
    tapNode(birthday->getSaveButton());
    EXPECT_TRUE(birthday->isDismissed());
    EXPECT_EQ(Settings::getUserAge(), 13);

    // The dog points at the play button, which leaves for the first built-in level.
    EXPECT_EQ(story->getDogText(), L_STR(8));
    next();
    EXPECT_EQ(story->getDogText(), L_STR(9));
    EXPECT_FALSE(story->getNextButton());
    EXPECT_TRUE(dog->isShowingTips()) << "kept";
    ASSERT_TRUE(story->getPlayButton());
    ASSERT_TRUE(story->getArrow());
    EXPECT_TRUE(story->getArrow()->isVisible());
    EXPECT_GT(story->getArrow()->getPositionY(), story->getPlayButton()->getPositionY());
    tapNode(story->getPlayButton());
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], builtin->getLevels()[0].get());

    // Back from the level: the home screen.
    ASSERT_TRUE(SceneStack::back());
    app->advance(1.0);
    EXPECT_TRUE(dynamic_cast<HomeScene*>(app->runningScene()));

    relaunch();
    EXPECT_TRUE(dynamic_cast<HomeScene*>(launch())) << "a named dog: the next launch goes home";
}

// Leaving before the dog is named opens the story again on the next launch.
TEST_F(TutorialStoryTest, LeavingBeforeTheNameOpensTheStoryAgain) {
    ASSERT_TRUE(startStory());
    puzzleDone();
    EXPECT_EQ(story->getStep(), TutorialScene::kDogStep);
    relaunch();
    ASSERT_TRUE(startStory()) << "the dog still has no name";
    EXPECT_EQ(story->getStep(), TutorialScene::kIntroStep);

    // Cancelling the birthday still leads to the play button, with no birthday stored.
    puzzleDone();
    app->advance(7.0);
    for (int i = 0; i < 3; ++i)
        next();
    app->advance(0.5);
    eng::RefPtr<PetNameDialog> names(findNode<PetNameDialog>(story.get()));
    ASSERT_TRUE(names);
    names->getEditView()->setText("Pip");
    tapNode(names->getSaveButton());
    next();
    next();
    app->advance(0.5);
    eng::RefPtr<BirthDayDialog> birthday(findNode<BirthDayDialog>(story.get()));
    ASSERT_TRUE(birthday);
    tapNode(birthday->getCancelButton());
    EXPECT_EQ(story->getDogText(), L_STR(8));
    EXPECT_EQ(Settings::getInt(Settings::kBirthDay, 0), 0);
    next();
    EXPECT_TRUE(story->getPlayButton());

    relaunch();
    EXPECT_TRUE(dynamic_cast<HomeScene*>(launch()));
}

// What the splash hands over to.
TEST_F(TutorialStoryTest, StartUpChoosesTheStoryOnlyForAFirstRun) {
    SplashScene::loadSharedSheets(); // as the splash leaves them
    EXPECT_TRUE(dynamic_cast<TutorialScene*>(SplashScene::createNextScene())) << "a fresh install";
    PetData::load()->setName("Rex");
    EXPECT_TRUE(dynamic_cast<HomeScene*>(SplashScene::createNextScene())) << "a named dog";
    relaunch();
    eng::FileUtils::getInstance().remove(PetData::kFileName);
    PetData::unload();
    ASSERT_FALSE(PetData::load()->hasName());
    StateManager::getInstance().setFinishTime(17, 42);
    EXPECT_TRUE(dynamic_cast<HomeScene*>(SplashScene::createNextScene())) << "a level finished";
}
