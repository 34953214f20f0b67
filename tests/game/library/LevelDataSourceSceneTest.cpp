#include "game/library/LevelDataSource.h"

#include "game/shell/TransitionFadeWhite.h"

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
    app.advance(0.4);
    EXPECT_EQ(listener.failed, 1);
    app.advance(0.2);
    EXPECT_EQ(listener.failed, 2);
    app.advance(2.0); // once only
    EXPECT_EQ(listener.failed, 2);
    hot->removeListener(&listener);
}

} // namespace
