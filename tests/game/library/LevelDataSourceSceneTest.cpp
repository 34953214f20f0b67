/*
 * Checks how level lists act on the scene that is on screen, using a headless app whose time moves
 * only by tick() and advance(). A load failure is told at once on a settled scene, but during a
 * transition it is held back for half a second. shouldRefresh() also looks at the scene, and holds
 * back a filled list while a puzzle is shown or coming in. Each test runs a scene first and then
 * replaces it through a one-second white fade.
 */
#include "game/library/LevelDataSource.h"

#include "game/library/LevelData.h"
#include "game/play/BasicGame.h"

#include "game/ui/TransitionFadeWhite.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

struct FailureListener : LevelDataChangedListener {
    int failed = 0;
    void onLevelDataChanged() override {}
    void onLoadFailed() override { ++failed; }
};

TEST(LevelDataSourceSceneTest, FailureDuringATransitionReachesTheIncomingScreenHalfASecondLater) {
    eng::HeadlessApp app;
    app.runScene(eng::Scene::create());
    app.tick();
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(LevelDataSourceType::Trending));
    FailureListener listener;
    hot->addListener(&listener);

    hot->notifyFailed(); // no transition: at once
    EXPECT_EQ(listener.failed, 1);

    app.director().replaceScene(TransitionFadeWhite::create(1.f, eng::Scene::create()));
    app.tick();
    hot->notifyFailed();
    EXPECT_EQ(listener.failed, 1);
    // 0.4 seconds is short of the half second, and 0.2 more makes 0.6, which is past it. The fade
    // lasts 1 second, so the notice comes while it is still running.
    app.advance(0.4);
    EXPECT_EQ(listener.failed, 1);
    app.advance(0.2);
    EXPECT_EQ(listener.failed, 2);
    app.advance(2.0); // once only
    EXPECT_EQ(listener.failed, 2);
    hot->removeListener(&listener);
}

TEST(LevelDataSourceSceneTest, TwoListsFailingDuringOneTransitionBothTellTheirScreens) {
    eng::HeadlessApp app;
    app.runScene(eng::Scene::create());
    app.tick();
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(LevelDataSourceType::Trending));
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    FailureListener hotScreen, recentScreen;
    hot->addListener(&hotScreen);
    recent->addListener(&recentScreen);

    app.director().replaceScene(TransitionFadeWhite::create(1.f, eng::Scene::create()));
    app.tick();
    // Both failures wait at the same time. Each list needs a delayed call of its own, or the
    // second would push out the first and one screen would hear nothing.
    hot->notifyFailed();
    recent->notifyFailed();
    app.advance(2.0);
    EXPECT_EQ(hotScreen.failed, 1);
    EXPECT_EQ(recentScreen.failed, 1);
    hot->removeListener(&hotScreen);
    recent->removeListener(&recentScreen);
}

// A puzzle scene; it needs no level to count as one.
class PuzzleScene : public BasicGame {
public:
    static PuzzleScene* create() {
        auto* scene = new PuzzleScene();
        // A scene that fails to start gives up its one reference here and the caller gets null.
        // Otherwise the reference passes to the autorelease pool, and the caller must retain the
        // scene or run it.
        if (!scene->init()) {
            scene->release();
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    void back() override {}
};

TEST(LevelDataSourceSceneTest, ListsWithLevelsWaitWhileAPuzzleIsOnScreen) {
    eng::HeadlessApp app;
    eng::RefPtr<LevelDataSource> hot(LevelDataSource::create(LevelDataSourceType::Trending));
    eng::RefPtr<LevelDataSource> recent(LevelDataSource::create(LevelDataSourceType::Recent));
    // Only this list gets a level, because having something to show is what allows it to wait.
    hot->append(LevelData::create(100001));
    struct Step {
        const char* what;
        bool transition;
        bool puzzle; // the scene shown (or brought in)
        bool hotRefreshes;
    };
    // The steps build on each other, each starting from the scene the last one left. During a
    // transition the incoming scene decides, not the one that leaves.
    const Step steps[] = {
        {"a gallery", false, false, true},
        {"a puzzle coming in", true, true, false},
        {"the puzzle", false, true, false},
        {"back to a gallery, the puzzle leaving", true, false, true},
    };
    for (const Step& step : steps) {
        eng::Scene* scene =
            step.puzzle ? static_cast<eng::Scene*>(PuzzleScene::create()) : eng::Scene::create();
        if (step.transition)
            app.director().replaceScene(TransitionFadeWhite::create(1.f, scene));
        else
            app.runScene(scene);
        app.tick();
        EXPECT_EQ(hot->shouldRefresh(), step.hotRefreshes) << step.what;
        EXPECT_TRUE(recent->shouldRefresh()) << step.what; // an empty list loads even under a puzzle
        // 1.5 seconds outlasts the one-second fade, so the next step starts from a settled scene.
        if (step.transition)
            app.advance(1.5);
    }
}

} // namespace
