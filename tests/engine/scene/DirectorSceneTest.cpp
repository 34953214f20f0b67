/*
 * Drives a director through a headless app and checks what one tick does: switching scenes,
 * running timers and updates, draining the main thread queue, drawing, and releasing autoreleased
 * objects. LoggingScene records lifecycle calls as strings, so their order can be compared in one
 * go. Other tests count calls before and after pausing, removing or cleaning up a node. The
 * resolution tests need no ticks, because they only compute how the design area maps to the
 * window.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/LoggingScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace eng;

namespace {

using testsupport::LoggingScene;

// Stands in for a real renderer and only counts how often a frame is begun and ended.
class CountingRenderer : public Renderer {
public:
    void beginFrame() override { ++begun; }
    void endFrame() override { ++ended; }
    int begun = 0, ended = 0;
};

} // namespace

TEST(DirectorScene, ReplaceSceneTakesEffectAtTheNextTickOutgoingExitsFirst) {
    std::vector<std::string> log; // outlives the app, whose end exits the last scene
    HeadlessApp app;
    app.runScene(LoggingScene::create("a", &log));
    // The first scene enters at once, without a tick, unlike a replacement.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a did finish"}));
    log.clear();

    auto* b = LoggingScene::create("b", &log);
    // Only requests the change: scene a keeps running until the tick, which exits and cleans it up
    // before b enters.
    app.director().replaceScene(b);
    EXPECT_EQ(app.runningScene()->getName(), "a");
    app.tick();
    EXPECT_EQ(app.runningScene(), b);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a did start", "a exit", "a cleanup", "b enter", "b did finish"}));
}

TEST(DirectorScene, SceneFillsTheDesignArea) {
    HeadlessApp app({750, 1000});
    // The scene is never run, so it must take its size from the design area when it is created.
    Scene* scene = Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(750, 1000));
    EXPECT_EQ(scene->getBoundingBox(), Rect(0, 0, 750, 1000));
}

TEST(DirectorScene, ShowAllFitsTheWholeDesignAreaAndLetterboxes) {
    HeadlessApp app;
    Director& director = app.director();
    director.setDesignResolutionSize({750, 1334});

    // A wide window: bars left and right.
    director.setFrameSize({1500, 1334});
    // The scale is the smaller of 1500 / 750 = 2 and 1334 / 1334 = 1. The area is then 750 wide,
    // which leaves a bar of 375 on either side.
    EXPECT_FLOAT_EQ(director.getContentScale(), 1.f);
    EXPECT_EQ(director.getViewport(), Rect(375, 0, 750, 1334));
    // Window y grows downwards and design y upwards, so the bottom left corner of the viewport, at
    // window y 1334, becomes the design origin.
    EXPECT_EQ(director.convertWindowToDesign({375, 1334}), Vec2(0, 0));
    EXPECT_EQ(director.convertWindowToDesign({1125, 0}), Vec2(750, 1334));

    // A tall window at half size: bars top and bottom.
    director.setFrameSize({375, 1000});
    // The smaller of 375 / 750 = 0.5 and 1000 / 1334 = 0.75. The height becomes 667, and the
    // remaining 333 is split into two bars of 166.5.
    EXPECT_FLOAT_EQ(director.getContentScale(), 0.5f);
    Rect viewport = director.getViewport();
    EXPECT_EQ(viewport, Rect(0, (1000 - 667) / 2.f, 375, 667));
    Vec2 centre = director.convertWindowToDesign({187.5f, 500});
    EXPECT_NEAR(centre.x, 375, 1e-3);
    EXPECT_NEAR(centre.y, 667, 1e-3);
    EXPECT_EQ(director.getVisibleSize(), Size(750, 1334));
    EXPECT_EQ(director.getVisibleOrigin(), Vec2(0, 0));
}

TEST(DirectorScene, PauseStopsTimersButTheQueueStillDrains) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    app.runScene(scene);
    int timer = 0, queued = 0;
    scene->schedule([&](float) { ++timer; }, "t");
    app.director().pause();
    app.director().performInMainThread([&] { ++queued; });
    // Three ticks, yet the queued function runs once, because it leaves the queue when it is
    // called.
    app.advanceFrames(3);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(queued, 1);
    app.director().resume();
    app.tick();
    EXPECT_EQ(timer, 1);
}

TEST(DirectorScene, MainThreadQueueFedFromAnotherThreadRunsInOrderOnTheMainThread) {
    HeadlessApp app;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> seen;
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            app.director().performInMainThread([&, i] {
                if (std::this_thread::get_id() != mainThread)
                    wrongThread = true;
                seen.push_back(i);
            });
    });
    // All hundred functions are queued before the first tick, and none may have run yet, since it
    // is the tick that drains the queue.
    worker.join();
    EXPECT_TRUE(seen.empty());
    app.tick();
    // Stops the test on a wrong size, as the loop below indexes all hundred entries.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_FALSE(wrongThread);
}

TEST(DirectorScene, AutoreleasedObjectsNobodyKeepsAreGoneAfterTheFrame) {
    HeadlessApp app;
    struct Probe : Node {
        bool* destroyed;
        ~Probe() override { *destroyed = true; }
    };
    bool kept = false, dropped = false;
    auto make = [](bool* flag) {
        // A new object starts with one reference, which autorelease() hands to the pool. Only the
        // probe that a scene adds as a child has another one to survive on.
        auto* probe = new Probe();
        probe->destroyed = flag;
        probe->autorelease();
        return probe;
    };
    Scene* scene = Scene::create();
    app.runScene(scene);
    scene->addChild(make(&kept));
    make(&dropped);
    app.tick();
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(kept);
}

TEST(DirectorScene, RendererBracketsTheVisitOfTheRunningScene) {
    HeadlessApp app;
    CountingRenderer renderer;
    app.director().setRenderer(&renderer);
    app.tick(); // nothing running: nothing drawn
    app.runScene(Scene::create());
    app.advanceFrames(2);
    // Two frames were drawn out of three ticks, as the first had no scene.
    EXPECT_EQ(renderer.begun, 2);
    EXPECT_EQ(renderer.ended, 2);
    EXPECT_EQ(app.director().getTotalFrames(), 3u);
    // The renderer is destroyed before the app, because it was declared later, so the director
    // must let go of it first.
    app.director().setRenderer(nullptr);
}

TEST(DirectorScene, NodeTimersPauseOffSceneAndStopForGoodOnCleanup) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    app.runScene(scene);
    RefPtr<Node> node = Node::create();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "t");
    app.tick();
    EXPECT_EQ(calls, 0); // not in the running scene yet

    scene->addChild(node);
    app.tick();
    EXPECT_EQ(calls, 1);

    // Removal without cleanup keeps the timer but pauses it, so it goes on once the node is back.
    node->removeFromParentAndCleanup(false);
    app.tick();
    EXPECT_EQ(calls, 1);
    scene->addChild(node);
    app.tick();
    EXPECT_EQ(calls, 2);

    node->removeFromParent(); // with cleanup
    scene->addChild(node);
    app.tick();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(node->isScheduled("t"));
}

TEST(DirectorScene, UpdateRunsEveryFrameWithTheFramesDt) {
    HeadlessApp app;
    struct Ticking : Node {
        double total = 0;
        int frames = 0;
        void update(float dt) override {
            total += dt;
            ++frames;
        }
    };
    RefPtr<Ticking> node = new Ticking();
    // RefPtr took a reference of its own, so the one from new is given back here; otherwise the
    // node would never be freed.
    node->release();
    app.runScene(Scene::create());
    app.runningScene()->addChild(node);
    node->scheduleUpdate();
    // One second is sixty frames, and the dt values passed to update() must add up to it.
    app.advance(1.0);
    EXPECT_EQ(node->frames, 60);
    EXPECT_NEAR(node->total, 1.0, 1e-5);
    node->unscheduleUpdate();
    app.tick();
    EXPECT_EQ(node->frames, 60);
}
