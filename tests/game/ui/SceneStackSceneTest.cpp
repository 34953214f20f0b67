/*
 * Tests the history of screens and the animated switches between them. Pushing a scene asks the
 * outgoing screen, or a child of it, for a state object and stores that with the style and
 * duration of the switch; going back restores a new scene from the state and plays the reverse
 * transition. The history and the home factory are static, so the fixture resets them around each
 * test. Tests of an animated switch let it begin, inspect the transition, which is itself the
 * running scene meanwhile, and then let it settle.
 */
#include "game/ui/SceneStack.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/ui/HomeNavigation.h"
#include "game/ui/Stateful.h"
#include "game/ui/TransitionDelay.h"
#include "game/ui/TransitionFadeWhite.h"
#include "game/ui/TransitionMoveInB.h"
#include "game/ui/TransitionMoveInL.h"
#include "game/ui/TransitionMoveOutB.h"
#include "game/ui/TransitionPopOut.h"
#include "game/ui/TransitionPushIn.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace game;

namespace {

// A screen that can describe itself by its name.
class NamedScene : public eng::Scene, public Stateful {
public:
    // The new scene's one reference is handed to the autorelease pool, so it lives on only if
    // something retains it, as running or pushing it does.
    static NamedScene* create(const std::string& name) {
        auto* scene = new NamedScene();
        scene->init();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    // Defined further down, since it needs the complete NamedState.
    SceneState* getState() override;
};

// Remembers nothing but the name, and restore() makes a new NamedScene on each call. A restored
// screen therefore matches the old one by name, not by address.
class NamedState : public SceneState {
public:
    static NamedState* create(const std::string& name) {
        auto* state = new NamedState();
        state->name = name;
        state->autorelease();
        return state;
    }
    eng::Scene* restore() override { return NamedScene::create(name); }
    std::string name;
};

SceneState* NamedScene::getState() {
    return NamedState::create(getName());
}

// A screen with nothing to describe, unless a child of it can.
class PlainScene : public eng::Scene {
public:
    static PlainScene* create(const std::string& name) {
        auto* scene = new PlainScene();
        scene->init();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
};

// A child that can describe the screen it sits on. What it restores is a NamedScene with the
// panel's name, so a test can tell that the child, not the scene around it, supplied the state.
class StatefulPanel : public eng::Node, public Stateful {
public:
    static StatefulPanel* create(const std::string& name) {
        auto* node = new StatefulPanel();
        node->init();
        node->name_ = name;
        node->autorelease();
        return node;
    }
    SceneState* getState() override { return NamedState::create(name_); }

private:
    std::string name_;
};

// A home screen that only notes which tab was asked for last; shown stays empty until one of the
// two calls is made.
class FakeHome : public eng::Scene, public HomeNavigation {
public:
    static FakeHome* create() {
        auto* scene = new FakeHome();
        scene->init();
        scene->setName("home");
        scene->autorelease();
        return scene;
    }
    void showHot() override { shown = "hot"; }
    void showPetHome() override { shown = "pet"; }
    std::string shown;
};

// Each test starts with screen A running and nothing in the history.
struct SceneStackSceneTest : testing::Test {
    void SetUp() override {
        SceneStack::clear();
        // The factory holds a pointer to this fixture, so TearDown() has to replace it before the
        // fixture is destroyed. The count tells a newly made home scene from one that was used
        // again.
        SceneStack::setHomeFactory([this] {
            ++homesMade;
            return FakeHome::create();
        });
        app.runScene(NamedScene::create("A"));
    }
    void TearDown() override {
        SceneStack::clear();
        SceneStack::setHomeFactory({});
    }
    // Lets a switch begin (the first frame) or run to its end.
    void begin() { app.tick(); }
    // One second outlasts the switches of 0.5 s and less. Tests with a switch of a full second
    // advance part of it first, so that it is over here as well.
    void settle() { app.advance(1.0); }
    eng::Scene* running() const { return app.runningScene(); }
    std::string runningName() const { return running() ? running()->getName() : ""; }
    // Null when no transition is running or when it is of another class. A derived class also
    // matches, so T may be a common base.
    template <typename T>
    T* runningTransition() const {
        return dynamic_cast<T*>(running());
    }

    eng::HeadlessApp app;
    int homesMade = 0;
};

} // namespace

TEST_F(SceneStackSceneTest, BackUsesTheReverseOfTheTransitionThatLeft) {
    struct Case {
        kTransitionStyle push;
        kTransitionStyle back;
    };
    // The pairs are not symmetrical: MoveInL comes back as PushIn, but PushIn comes back as
    // PopOut, and PopOut is its own reverse. Only MoveInB and MoveOutB undo each other.
    const Case cases[] = {
        {kTransitionMoveInL, kTransitionPushIn},   {kTransitionPushIn, kTransitionPopOut},
        {kTransitionPopOut, kTransitionPopOut},    {kTransitionMoveInB, kTransitionMoveOutB},
        {kTransitionMoveOutB, kTransitionMoveInB}, {kTransitionFade, kTransitionFade},
        {kTransitionDelay, kTransitionDelay},      {kTransitionDelayBelow, kTransitionDelayBelow},
        {kTransitionNone, kTransitionNone}};
    for (const Case& c : cases) {
        EXPECT_EQ(getReverseStyle(c.push), c.back) << c.push;
        SceneStack::push(NamedScene::create("B"), c.push, 0.3f);
        ASSERT_EQ(SceneStack::size(), 1u);
        // The record keeps the style of the push itself; the reverse is worked out on the way
        // back.
        EXPECT_EQ(SceneStack::top()->style, c.push);
        EXPECT_FLOAT_EQ(SceneStack::top()->duration, 0.3f);
        settle();
        ASSERT_EQ(runningName(), "B") << c.push;

        // None and zero do not ask for an instant switch here. They leave the choice to the
        // record, so the reverse style and the recorded 0.3 s apply.
        EXPECT_TRUE(SceneStack::back(kTransitionNone, 0.f));
        begin();
        if (c.back == kTransitionNone) {
            EXPECT_EQ(runningName(), "A") << "at once";
        } else {
            auto* transition = runningTransition<eng::TransitionScene>();
            ASSERT_NE(transition, nullptr) << c.push;
            EXPECT_FLOAT_EQ(transition->getDuration(), 0.3f);
            // Built only to compare classes. typeid on the objects gives their exact dynamic type,
            // so unlike a dynamic_cast it does not accept a derived class.
            eng::Scene* expected = createTransition(c.back, 0.3f, NamedScene::create("X"));
            EXPECT_EQ(typeid(*transition), typeid(*expected)) << c.push;
        }
        // Ending on A with an empty history is also what the next round starts from.
        settle();
        EXPECT_EQ(runningName(), "A") << c.push;
        EXPECT_EQ(SceneStack::size(), 0u);
    }
}

TEST_F(SceneStackSceneTest, TransitionClassesOfEachStyle) {
    // One scene can serve for all the transitions, as they are only inspected and none is run.
    auto* scene = NamedScene::create("B");
    EXPECT_NE(dynamic_cast<TransitionFadeWhite*>(createTransition(kTransitionFade, 1.f, scene)), nullptr);
    auto* delay = dynamic_cast<TransitionDelay*>(createTransition(kTransitionDelay, 1.f, scene));
    ASSERT_NE(delay, nullptr);
    // Both delay styles share a class and differ only in this flag.
    EXPECT_FALSE(delay->showsIncomingBelow());
    auto* below = dynamic_cast<TransitionDelay*>(createTransition(kTransitionDelayBelow, 1.f, scene));
    ASSERT_NE(below, nullptr);
    EXPECT_TRUE(below->showsIncomingBelow());
    EXPECT_NE(dynamic_cast<TransitionMoveInL*>(createTransition(kTransitionMoveInL, 1.f, scene)), nullptr);
    EXPECT_NE(dynamic_cast<TransitionPushIn*>(createTransition(kTransitionPushIn, 1.f, scene)), nullptr);
    EXPECT_NE(dynamic_cast<TransitionPopOut*>(createTransition(kTransitionPopOut, 1.f, scene)), nullptr);
    EXPECT_NE(dynamic_cast<TransitionMoveInB*>(createTransition(kTransitionMoveInB, 1.f, scene)), nullptr);
    EXPECT_NE(dynamic_cast<TransitionMoveOutB*>(createTransition(kTransitionMoveOutB, 1.f, scene)), nullptr);
    // None, 9 and -1 all give back the scene itself, unwrapped, so a caller can run the result
    // without asking whether there is a transition.
    EXPECT_EQ(createTransition(kTransitionNone, 1.f, scene), scene);
    EXPECT_EQ(createTransition(kTransitionStyle(9), 1.f, scene), scene);
    EXPECT_EQ(createTransition(kTransitionStyle(-1), 1.f, scene), scene);
}

TEST_F(SceneStackSceneTest, APushFromAScreenThatIsNotStatefulRecordsNothing) {
    // This push leaves A, which has a state, so one record exists once P is running.
    SceneStack::push(PlainScene::create("P"), kTransitionPushIn, 0.25f);
    settle();
    ASSERT_EQ(SceneStack::size(), 1u);

    // P has no state to offer, so no record is added. A's record takes MoveInB and 0.4 s in place
    // of PushIn and 0.25 s, and going back from Q then leads straight to A by MoveOutB.
    SceneStack::push(NamedScene::create("Q"), kTransitionMoveInB, 0.4f);
    EXPECT_EQ(SceneStack::size(), 1u) << "P is not recorded";
    EXPECT_EQ(SceneStack::top()->style, kTransitionMoveInB) << "A's state takes over the transition";
    EXPECT_FLOAT_EQ(SceneStack::top()->duration, 0.4f);
    settle();

    SceneStack::back();
    begin();
    auto* transition = runningTransition<TransitionMoveOutB>();
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.4f);
    settle();
    EXPECT_EQ(runningName(), "A");
}

TEST_F(SceneStackSceneTest, AStatefulChildDescribesItsScene) {
    app.runScene(PlainScene::create("holder"));
    begin();
    // A node without a state comes first, so the search has to go on past it to reach the panel.
    running()->addChild(eng::Node::create());
    running()->addChild(StatefulPanel::create("panel"));
    SceneStack::push(NamedScene::create("B"), kTransitionPushIn, 0.2f);
    ASSERT_EQ(SceneStack::size(), 1u);
    settle();
    SceneStack::back();
    settle();
    EXPECT_EQ(runningName(), "panel");
}

TEST_F(SceneStackSceneTest, AnExplicitStyleOverridesTheReverse) {
    SceneStack::push(NamedScene::create("B"), kTransitionPushIn, 0.3f);
    settle();
    // A style other than None wins over the record: MoveOutB instead of PopOut, the reverse of
    // PushIn, and 0.5 s instead of the recorded 0.3 s.
    SceneStack::back(kTransitionMoveOutB, 0.5f);
    begin();
    auto* transition = runningTransition<TransitionMoveOutB>();
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.5f);
}

TEST_F(SceneStackSceneTest, BackWithNothingRememberedGoesHome) {
    SceneStack::push(PlainScene::create("P"), kTransitionPushIn, 0.2f);
    settle();
    ASSERT_EQ(SceneStack::size(), 1u);
    // The push had recorded A. Dropping that record leaves P on the screen with an empty history.
    SceneStack::removeTop();
    EXPECT_EQ(SceneStack::size(), 0u);

    // With no record to take a style or duration from, back() has the factory make a home scene
    // and shows it by PopOut over 0.15 s. True means that a switch was made.
    EXPECT_TRUE(SceneStack::back());
    begin();
    auto* transition = runningTransition<TransitionPopOut>();
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.15f);
    settle();
    EXPECT_EQ(runningName(), "home");

    // Without a factory there is no scene to go to: back() returns false and the running screen
    // stays.
    SceneStack::setHomeFactory({});
    EXPECT_FALSE(SceneStack::back()) << "nothing to show";
    settle();
    EXPECT_EQ(runningName(), "home");
}

TEST_F(SceneStackSceneTest, BackToRootRestoresTheOldestScreen) {
    SceneStack::push(NamedScene::create("B"), kTransitionPushIn, 0.2f);
    settle();
    SceneStack::push(NamedScene::create("C"), kTransitionPushIn, 0.2f);
    settle();
    // The history holds A below B; C is running and therefore not in it.
    ASSERT_EQ(SceneStack::size(), 2u);

    // A comes from the bottom record, and B is dropped without being shown. The 0.15 s expected
    // below is not the recorded 0.2 s, so the records do not set the pace here.
    SceneStack::backToRoot();
    EXPECT_EQ(SceneStack::size(), 0u);
    begin();
    auto* transition = runningTransition<TransitionPopOut>();
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(transition->getDuration(), 0.15f);
    settle();
    EXPECT_EQ(runningName(), "A");

    SceneStack::backToRoot();
    settle();
    EXPECT_EQ(runningName(), "home") << "an empty history unwinds to a new home scene";
}

TEST_F(SceneStackSceneTest, UnwindingToTheHomeTabs) {
    SceneStack::push(NamedScene::create("B"), kTransitionPushIn, 0.2f);
    settle();
    // The record of A is discarded rather than restored, and a home scene from the factory takes
    // its place.
    SceneStack::backToHot();
    EXPECT_EQ(SceneStack::size(), 0u);
    begin();
    auto* transition = runningTransition<TransitionPopOut>();
    ASSERT_NE(transition, nullptr);
    // The transition's incoming scene is examined while the switch is still running, which shows
    // that the tab is chosen before the home scene has settled.
    auto* home = dynamic_cast<FakeHome*>(transition->getInScene());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->shown, "hot");
    settle();

    // On the home scene itself, the pet home tab is selected without a switch.
    SceneStack::backToPetHome();
    begin();
    EXPECT_EQ(running(), home);
    EXPECT_EQ(home->shown, "pet");

    // Still one: the call on the home scene used the scene already there.
    EXPECT_EQ(homesMade, 1);

    // Leaving the home scene may free it, so the pointer is not used from here on; the name and
    // the factory's count are checked instead.
    SceneStack::push(NamedScene::create("B"), kTransitionPushIn, 0.2f);
    settle();
    SceneStack::backToPetHome();
    EXPECT_EQ(SceneStack::size(), 0u);
    settle();
    EXPECT_EQ(runningName(), "home");
    EXPECT_EQ(homesMade, 2) << "elsewhere, a new home scene";
}

TEST_F(SceneStackSceneTest, TheWaitingOverlayFollowsAPush) {
    eng::Node* waiting = eng::Node::create();
    // Any node will do as the overlay, because the tag is what marks it.
    running()->addChild(waiting, 998, SceneStack::kWaitingDialogTag);
    auto* next = NamedScene::create("B");
    SceneStack::push(next, kTransitionPushIn, 0.2f);
    // No frame has run yet, so the move happens inside push(). The tag has to survive it, or a
    // lookup by tag on the new scene would miss the overlay.
    EXPECT_EQ(waiting->getParent(), next);
    EXPECT_EQ(waiting->getLocalZOrder(), SceneStack::kWaitingDialogZOrder);
    EXPECT_EQ(waiting->getTag(), SceneStack::kWaitingDialogTag);
    settle();
    EXPECT_EQ(running()->getChildByTag(SceneStack::kWaitingDialogTag), waiting);
}

TEST_F(SceneStackSceneTest, RestartRebuildsTheRunningScreenThroughWhite) {
    // Kept only as an address to compare with. The old scene can be freed once it is replaced, so
    // it must not be dereferenced after that.
    eng::Scene* before = running();
    SceneStack::restart();
    begin();
    auto* fade = runningTransition<TransitionFadeWhite>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    settle();
    EXPECT_EQ(runningName(), "A");
    EXPECT_NE(running(), before);
    EXPECT_EQ(SceneStack::size(), 0u);

    // P has no state, so restart() has nothing to build from and does not even queue a scene.
    app.runScene(PlainScene::create("P"));
    settle();
    SceneStack::restart();
    EXPECT_EQ(app.director().getNextScene(), nullptr) << "nothing to rebuild from";
}

TEST_F(SceneStackSceneTest, PopHandsOverTheTopState) {
    {
        // When this pool ends, it gives up the references from create(), and the two states live
        // on only through the stack.
        eng::AutoreleasePool pool;
        SceneStack::push(NamedState::create("X"));
        SceneStack::push(NamedState::create("Y"));
    }
    eng::RefPtr<SceneState> popped;
    {
        // Inside the block the popped state has two holders, this pool and the pointer declared
        // outside. Once the pool has ended only the pointer is left, which is why the count below
        // must be 1; a reference still kept by the stack would make it 2.
        eng::AutoreleasePool pool;
        popped = SceneStack::pop();
        ASSERT_NE(popped, nullptr);
        EXPECT_TRUE(pool.contains(popped.get())) << "self-releasing";
    }
    EXPECT_EQ(static_cast<NamedState*>(popped.get())->name, "Y");
    EXPECT_EQ(popped->referenceCount(), 1u) << "the stack let it go";
    EXPECT_EQ(static_cast<NamedState*>(SceneStack::top())->name, "X");
    // Takes X, the last one. A further pop() or top() gives nullptr.
    SceneStack::pop();
    EXPECT_EQ(SceneStack::pop(), nullptr);
    EXPECT_EQ(SceneStack::top(), nullptr);
}

TEST_F(SceneStackSceneTest, SlidesMoveBothScenesAcrossTheScreen) {
    const float width = app.director().getVisibleSize().width;
    const float height = app.director().getVisibleSize().height;
    // Where each scene should stand at half time, and whether the incoming one is drawn above the
    // other.
    struct Case {
        kTransitionStyle style;
        eng::Vec2 inHalfway;
        eng::Vec2 outHalfway;
        bool inOnTop;
    };
    // The scene below moves a quarter as far as the one above. With a width of 800, PushIn has the
    // incoming scene at 400 and the outgoing one at -100, and PopOut swaps the two. In MoveOutB
    // only the outgoing scene moves.
    const Case cases[] = {
        {kTransitionPushIn, {width / 2, 0}, {-width / 8, 0}, true},
        {kTransitionPopOut, {-width / 8, 0}, {width / 2, 0}, false},
        {kTransitionMoveOutB, {0, 0}, {0, -height / 2}, false},
    };
    for (const Case& c : cases) {
        eng::Scene* outgoing = running();
        auto* incoming = NamedScene::create("B");
        SceneStack::push(incoming, c.style, 1.f);
        app.advance(0.5);
        // The three styles have this base in common, so a single cast serves for all of them.
        auto* slide = runningTransition<SlideTransition>();
        ASSERT_NE(slide, nullptr) << c.style;
        EXPECT_EQ(slide->getMotion().inOnTop, c.inOnTop);
        EXPECT_NEAR(incoming->getPositionX(), c.inHalfway.x, 0.5f) << c.style;
        EXPECT_NEAR(incoming->getPositionY(), c.inHalfway.y, 0.5f) << c.style;
        EXPECT_NEAR(outgoing->getPositionX(), c.outHalfway.x, 0.5f) << c.style;
        EXPECT_NEAR(outgoing->getPositionY(), c.outHalfway.y, 0.5f) << c.style;
        settle();
        EXPECT_EQ(running(), incoming);
        EXPECT_EQ(incoming->getPosition(), eng::Vec2()) << "at rest once it is over";
        // Puts a new A on screen without going back. The records of these pushes stay in the
        // history until TearDown() clears it.
        app.runScene(NamedScene::create("A"));
        settle();
    }

    // Moving in from the left or the bottom eases out: past half way at half time, home at the end.
    for (kTransitionStyle style : {kTransitionMoveInL, kTransitionMoveInB}) {
        auto* incoming = NamedScene::create("B");
        SceneStack::push(incoming, style, 1.f);
        app.advance(0.5);
        // Measured from a start one full width to the left, steady motion would have reached
        // -width / 2. A quarter left to go means 1 - 0.5 × 0.5 = 0.75 of the way is done.
        const eng::Vec2 halfway = incoming->getPosition();
        if (style == kTransitionMoveInL)
            EXPECT_NEAR(halfway.x, -width / 4, 0.5f);
        else
            EXPECT_NEAR(halfway.y, -height / 4, 0.5f);
        settle();
        // Compared by address, since in the second round both the old and the new scene are named
        // B.
        EXPECT_EQ(running(), incoming);
    }
}

TEST_F(SceneStackSceneTest, FadeCoversTheOldSceneWithWhiteThenUncoversTheNew) {
    eng::Scene* outgoing = running();
    auto* incoming = NamedScene::create("B");
    SceneStack::push(incoming, kTransitionFade, 1.f);
    app.advance(0.25);
    auto* fade = runningTransition<TransitionFadeWhite>();
    ASSERT_NE(fade, nullptr);
    // The white takes the first half second to become opaque, so at 0.25 s it is half way: 255 / 2
    // = 127.5, with a tolerance of 2.
    EXPECT_NEAR(fade->getCoverOpacity(), 128, 2);
    EXPECT_TRUE(outgoing->isVisible());
    EXPECT_FALSE(incoming->isVisible());
    app.advance(0.5);
    // At 0.75 s the white is half gone again. The opacity is the same as at 0.25 s, so only the
    // visibility of the two scenes tells the halves apart.
    EXPECT_NEAR(fade->getCoverOpacity(), 128, 2);
    EXPECT_FALSE(outgoing->isVisible());
    EXPECT_TRUE(incoming->isVisible());
    settle();
    EXPECT_EQ(running(), incoming);
    EXPECT_TRUE(incoming->isVisible());
}

// Either scene is drawn under the white while it shows through; at the middle, the white wholly opaque,
// the white alone.
TEST_F(SceneStackSceneTest, FadeDrawsTheWhiteAloneWhileItIsOpaque) {
    // One colour layer in each scene gives it a single thing to draw. Scene and white then make 2
    // draw calls, the white alone 1.
    running()->addChild(eng::LayerColor::create(eng::Color4B(10, 20, 30, 255)));
    auto* incoming = NamedScene::create("B");
    incoming->addChild(eng::LayerColor::create(eng::Color4B(40, 50, 60, 255)));
    SceneStack::push(incoming, kTransitionFade, 1.f);
    const struct {
        double until;
        int opacity;
        int draws;
    } steps[] = {{0.25, 128, 2}, {0.5, 255, 1}, {0.75, 128, 2}};
    double now = 0.0;
    for (const auto& step : steps) {
        // The steps hold times since the start, while advance() takes a length; each of the three
        // waits comes to 0.25 s.
        app.advance(step.until - now);
        now = step.until;
        auto* fade = runningTransition<TransitionFadeWhite>();
        ASSERT_NE(fade, nullptr) << step.until;
        EXPECT_NEAR(fade->getCoverOpacity(), step.opacity, 2) << step.until;
        EXPECT_EQ(app.renderer().lastFrameStats().drawCalls, step.draws) << step.until;
    }
    settle();
    EXPECT_EQ(running(), incoming);
}

TEST_F(SceneStackSceneTest, DelaySwitchesAtTheEndOfItsDuration) {
    auto* incoming = NamedScene::create("B");
    SceneStack::push(incoming, kTransitionDelayBelow, 1.f);
    // At 0.9 s the 1 s delay is still running; the 0.2 s that follow take it to 1.1 s, just past
    // the end.
    app.advance(0.9);
    EXPECT_NE(runningTransition<TransitionDelay>(), nullptr);
    EXPECT_EQ(incoming->getPosition(), eng::Vec2()) << "nothing moves";
    app.advance(0.2);
    EXPECT_EQ(running(), incoming);
}

TEST_F(SceneStackSceneTest, TemplatedPushCreatesTheScene) {
    // The trailing string goes to NamedScene::create(), and the new scene comes back as its own
    // type, without a cast.
    NamedScene* scene = SceneStack::push<NamedScene>(kTransitionPushIn, 0.2f, std::string("T"));
    ASSERT_NE(scene, nullptr);
    settle();
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(SceneStack::size(), 1u);
}

// A screen that listens for the back key returns to the screen it was pushed over; other keys do nothing.
TEST_F(SceneStackSceneTest, TheBackKeyOnAListeningScreenGoesBack) {
    NamedScene* second = NamedScene::create("B");
    // No style is named for the way back, so the recorded None applies and B gives way to A
    // without a transition.
    SceneStack::backOnBackKey(second);
    SceneStack::push(second, kTransitionNone, 0.f);
    settle();
    ASSERT_EQ(runningName(), "B");
    app.pressKey(eng::KeyCode::kEnter);
    settle();
    EXPECT_EQ(runningName(), "B");
    app.pressBack();
    settle();
    EXPECT_EQ(runningName(), "A");
    EXPECT_EQ(SceneStack::size(), 0u);
}
