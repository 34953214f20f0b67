/*
 * Checks how a transition hands over from the outgoing scene to the incoming one, in a headless
 * app ticked by hand. The test's transition moves the incoming scene with an action and calls
 * finish when the move ends; the director swaps the scenes on the next frame. Scenes that log
 * their lifecycle callbacks show the order of events, and event dispatch has to be off during the
 * transition and on again after it.
 */
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/TransitionScene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/LoggingScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

using Log = std::vector<std::string>;

using testsupport::LoggingScene;

// Slides the incoming scene in from the right over its duration.
class SlideIn : public TransitionScene {
public:
    static SlideIn* create(float duration, Scene* incoming) {
        auto* transition = new SlideIn();
        if (!transition->initWithDuration(duration, incoming)) {
            // The object is not in the autorelease pool yet, so the reference from new is dropped
            // here.
            transition->release();
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }
    void onEnter() override {
        TransitionScene::onEnter();
        getInScene()->setPosition(750, 0);
        // The action runs on the incoming scene but its callback captures the transition, which
        // must still be alive when the move ends.
        getInScene()->runAction(
            Sequence::create(MoveTo::create(getDuration(), {0, 0}), CallFunc::create([this] { finish(); })));
    }
};

} // namespace

TEST(TransitionScene, BothScenesRunDuringTheTransitionThenTheIncomingOneTakesOver) {
    Log log;
    HeadlessApp app;
    app.runScene(LoggingScene::create("out", &log));
    // Drops the first scene's own entry, so that the log starts with the transition.
    log.clear();
    auto* in = LoggingScene::create("in", &log);
    int inTimer = 0;
    in->schedule([&](float) { ++inTimer; }, "t");

    app.director().replaceScene(SlideIn::create(0.5f, in));
    app.tick();
    EXPECT_EQ(log, (Log{"out did start", "in enter"}));
    EXPECT_FALSE(app.director().getEventDispatcher()->isEnabled());
    EXPECT_GT(inTimer, 0);

    app.advance(0.5);
    EXPECT_EQ(in->getPosition(), Vec2(0, 0));
    app.tick(); // the hand-over happens at the start of the frame after finish()
    EXPECT_EQ(app.runningScene(), in);
    // The incoming scene entered at the start, but its "did finish" waits until the outgoing scene
    // has exited.
    EXPECT_EQ(log, (Log{"out did start", "in enter", "out exit", "in did finish", "out cleanup"}));
    EXPECT_TRUE(app.director().getEventDispatcher()->isEnabled());
}

TEST(TransitionScene, ReplacedBeforeItFinishesTakesBothScenesAway) {
    Log log;
    HeadlessApp app;
    app.runScene(LoggingScene::create("out", &log));
    app.director().replaceScene(SlideIn::create(1.f, LoggingScene::create("in", &log)));
    app.tick();
    log.clear();
    // The 1 s slide is only one tick old, so finish() has not been called.
    app.director().replaceScene(LoggingScene::create("other", &log));
    app.tick();
    EXPECT_EQ(app.runningScene()->getName(), "other");
    EXPECT_EQ(log,
              (Log{"out exit", "in exit", "out cleanup", "in cleanup", "other enter", "other did finish"}));
    EXPECT_TRUE(app.director().getEventDispatcher()->isEnabled());
}

TEST(TransitionScene, NeedsAnIncomingScene) {
    HeadlessApp app;
    EXPECT_EQ(TransitionScene::create(0.3f, nullptr), nullptr);
}
