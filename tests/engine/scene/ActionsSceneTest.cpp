/*
 * Runs actions on a node in a headless app and checks where the node ends up, when it gets there
 * and how many actions are still running. The Actions fixture puts one node into a running scene
 * and moves time only through run(), which ticks the director in steps of a chosen size. Several
 * tests repeat the same action with very different steps, because the result must depend on the
 * elapsed time and not on how it was cut up. The last test checks the easing curves on their own,
 * as plain functions of progress.
 */
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/Easing.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The middle size does not divide the durations evenly, so actions end inside a tick. Since run()
// cuts its last step to the time left, 1000 means one single tick for the whole duration.
const double kTickSizes[] = {1 / 60.0, 1 / 7.0, 1000.0};

// The node starts at (10, 20) in every test, which is why expected positions below are written as
// 10 or 20 plus a distance.
class Actions : public testing::Test {
protected:
    void SetUp() override {
        app.runScene(Scene::create());
        node = Node::create();
        app.runningScene()->addChild(node);
        reset();
    }

    // Ticks the director in steps of `dt` for `seconds`, the last step shorter.
    void run(double seconds, double dt) {
        // Each boundary is computed as i * dt instead of adding dt up, so rounding errors do not
        // pile up over many ticks. For 0.5 seconds in steps of 1/7 the boundaries are 0.143,
        // 0.286, 0.429 and 0.5, so the last tick is only 0.071 long. Zero seconds give no tick at
        // all.
        double done = 0;
        for (int i = 1; done < seconds; ++i) {
            double boundary = std::min(seconds, i * dt);
            app.director().tick(float(boundary - done));
            done = boundary;
        }
    }

    // Actions are stopped before the properties are restored, because stopping one can itself
    // change the node, as Blink does with visibility.
    void reset() {
        node->stopAllActions();
        node->setPosition(10, 20);
        node->setScale(1.f);
        node->setRotation(0.f);
        node->setOpacity(255);
        node->setColor(Color3B::kWhite);
        node->setVisible(true);
    }

    // Declared before node, so the fixture drops its own reference to the node before the app is
    // torn down.
    HeadlessApp app;
    // Holds a reference of its own, so the node survives the tests that take it out of the scene.
    RefPtr<Node> node;
};

// One row of the end state table. `make` is a factory because each tick size needs a fresh action,
// and `reached` judges the node after it has run.
struct EndState {
    std::string name;
    std::function<FiniteTimeAction*()> make;
    std::function<bool(const Node&)> reached;
};

} // namespace

TEST_F(Actions, EveryActionReachesExactlyItsEndStateWhateverTheTickSize) {
    // Nearly all rows compare with ==, so an end value that is merely interpolated close to the
    // target fails. TintBy also shows clamping: white plus (-255, -100, 10) gives 0, 155 and 265,
    // and the last is held at 255.
    const EndState cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(1.f, {0.3f, -7.1f});
         },
         [](const Node& n) { return n.getPosition() == Vec2(0.3f, -7.1f); }},
        {"MoveBy",
         [] {
             // The relative rows expect the start value plus the distance in float arithmetic,
             // here 10 + 0.1f and 20 + 0.2f.
             return MoveBy::create(1.f, {0.1f, 0.2f});
         },
         [](const Node& n) { return n.getPosition() == Vec2(10 + 0.1f, 20 + 0.2f); }},
        {"ScaleTo", [] { return ScaleTo::create(0.7f, 0.8f, 1.3f); },
         [](const Node& n) { return n.getScaleX() == 0.8f && n.getScaleY() == 1.3f; }},
        {"ScaleBy", [] { return ScaleBy::create(0.7f, 3.f); },
         [](const Node& n) { return n.getScale() == 3.f; }},
        {"RotateTo the short way", [] { return RotateTo::create(0.5f, 350.f); },
         [](const Node& n) { return n.getRotation() == 350.f; }},
        {"RotateBy", [] { return RotateBy::create(0.5f, 720.f); },
         [](const Node& n) { return n.getRotation() == 720.f; }},
        {"FadeTo", [] { return FadeTo::create(0.3f, 77); },
         [](const Node& n) { return n.getOpacity() == 77; }},
        {"FadeOut", [] { return FadeOut::create(0.3f); }, [](const Node& n) { return n.getOpacity() == 0; }},
        {"TintTo", [] { return TintTo::create(0.4f, 1, 2, 3); },
         [](const Node& n) { return n.getColor() == Color3B(1, 2, 3); }},
        {"TintBy", [] { return TintBy::create(0.4f, -255, -100, 10); },
         [](const Node& n) { return n.getColor() == Color3B(0, 155, 255); }},
        {"JumpBy",
         [] {
             return JumpBy::create(0.6f, {0.3f, 0.1f}, 50.f, 3);
         },
         [](const Node& n) { return n.getPosition() == Vec2(10 + 0.3f, 20 + 0.1f); }},
        {"JumpTo",
         [] {
             return JumpTo::create(0.6f, {-0.3f, 7.7f}, 50.f, 2);
         },
         [](const Node& n) { return n.getPosition() == Vec2(-0.3f, 7.7f); }},
        {"EaseBackOut",
         [] {
             return EaseBackOut::create(MoveTo::create(1.f, {5.5f, 6.5f}));
         },
         [](const Node& n) { return n.getPosition() == Vec2(5.5f, 6.5f); }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(ScaleTo::create(0.9f, 0.85f)); },
         [](const Node& n) { return n.getScale() == 0.85f; }},
        {"EaseBounceOut",
         [] {
             return EaseBounceOut::create(MoveBy::create(0.9f, {0.f, -3.3f}));
         },
         [](const Node& n) { return n.getPosition() == Vec2(10.f, 20.f - 3.3f); }},
        {"EaseIn over a sequence",
         [] {
             // The two moves add 0.7 one after the other, so the sum may round differently from 10
             // + 1.4f; this row therefore allows a small tolerance.
             return EaseIn::create(
                 Sequence::create(MoveBy::create(0.5f, {0.7f, 0}), MoveBy::create(0.5f, {0.7f, 0})), 2.f);
         },
         [](const Node& n) { return std::fabs(n.getPositionX() - (10 + 1.4f)) < 1e-5f; }},
    };
    for (const EndState& c : cases) {
        for (double dt : kTickSizes) {
            reset();
            FiniteTimeAction* action = c.make();
            float duration = action->getDuration();
            node->runAction(action);
            // Stop one tick short of the end first, to prove that the action is still running,
            // then give it the last tick. With a duration of 1 and ticks of 1/60 that is 59/60 and
            // then 1/60. A tick longer than the duration leaves nothing to check in between.
            if (dt < duration) {
                run(duration - dt, dt);
                EXPECT_FALSE(c.reached(*node)) << c.name << " ended early with ticks of " << dt;
                EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << c.name;
                run(dt, dt);
            } else {
                run(duration, dt);
            }
            EXPECT_TRUE(c.reached(*node)) << c.name << " with ticks of " << dt;
            // A finished action must also leave the node's list, or it would go on being counted
            // as running.
            EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name << " with ticks of " << dt;
        }
    }
}

TEST_F(Actions, JumpHopsAndBlinkEndsAsVisibleAsItStarted) {
    // Two hops in one second take half a second each, so the first one peaks at 0.25. By then x
    // has gone a quarter of the way, 10 + 25, and y stands at 20 + 40.
    node->runAction(JumpBy::create(1.f, {100, 0}, 40.f, 2));
    run(0.25, 1 / 60.0);
    EXPECT_NEAR(node->getPositionX(), 35.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 60.f, 1e-3); // the top of the first hop
    run(0.25, 1 / 60.0);
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-3); // landed between the hops

    // Two blinks in one second last 0.5 each, and each begins hidden and ends shown. The checks at
    // 0.1, 0.3, 0.4 and 0.5 therefore see hidden, shown, shown and hidden again.
    node->runAction(Blink::create(1.f, 2));
    run(0.1, 1 / 60.0);
    EXPECT_FALSE(node->isVisible());
    run(0.2, 1 / 60.0);
    EXPECT_TRUE(node->isVisible());
    run(0.1, 1 / 60.0);
    EXPECT_TRUE(node->isVisible());
    run(0.1, 1 / 60.0);
    EXPECT_FALSE(node->isVisible());
    // The node is hidden at this moment, so stopping the blink has to bring back the visibility it
    // started with.
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(Actions, RotateToTakesTheShorterWay) {
    node->setRotation(10.f);
    // Going up from 10 to 350 would be 340 degrees, while going down is only 20, so the action
    // turns downwards.
    node->runAction(RotateTo::create(1.f, 350.f));
    run(0.5, 1 / 60.0);
    // Halfway from 10 down to -10, seen from the end angle: 360.
    EXPECT_NEAR(node->getRotation(), 360.f, 1e-3);
    run(0.5, 1 / 60.0);
    // The final angle is the one asked for, 350, and not its equivalent -10.
    EXPECT_EQ(node->getRotation(), 350.f);
}

TEST_F(Actions, NestedSequenceSpawnAndRepeatComposeExactly) {
    for (double dt : kTickSizes) {
        reset();
        int calls = 0;
        // The spawn lasts as long as its longer branch, 0.3, the three rounds of the repeat take
        // 0.3 and the last move 0.2, which makes 0.8 in total. The longest tick size covers all of
        // it at once and must still make each of the three calls.
        node->runAction(Sequence::create(
            Spawn::create(MoveBy::create(0.3f, {0, 10}),
                          Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.1f, 2.f))),
            Repeat::create(Sequence::create(RotateBy::create(0.1f, 30.f), CallFunc::create([&] { ++calls; })),
                           3),
            MoveBy::create(0.2f, {5, 0})));
        run(0.8, dt);
        EXPECT_FLOAT_EQ(node->getPositionX(), 15.f) << dt;
        EXPECT_FLOAT_EQ(node->getPositionY(), 30.f) << dt;
        EXPECT_FLOAT_EQ(node->getScale(), 2.f) << dt;
        EXPECT_NEAR(node->getRotation(), 90.f, 1e-4) << dt;
        EXPECT_EQ(calls, 3) << dt;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << dt;
    }
}

TEST_F(Actions, SequenceCarriesLeftoverTimeIntoTheNextStep) {
    // Sixty steps of one frame each end after exactly sixty frames, and a long tick runs as many whole
    // steps as fit.
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 60; ++i)
        steps.push_back(MoveBy::create(1 / 60.f, {1, 0}));
    node->runAction(Sequence::createWithActions(steps));
    run(59 / 60.0, 1 / 60.0);
    EXPECT_NEAR(node->getPositionX(), 10 + 59, 1e-3);
    run(1 / 60.0, 1 / 60.0);
    EXPECT_NEAR(node->getPositionX(), 10 + 60, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    reset();
    // The vector is reused, so the sixty steps of the first part have to go before the new ones
    // are added.
    steps.clear();
    for (int i = 0; i < 100; ++i)
        steps.push_back(MoveBy::create(0.01f, {1, 0}));
    node->runAction(Sequence::createWithActions(steps));
    // One tick of 0.375 covers 37 steps of 0.01 and half of the 38th, hence 37.5.
    run(0.375, 0.375);
    EXPECT_NEAR(node->getPositionX(), 10 + 37.5f, 1e-2);
}

TEST_F(Actions, InstantActionsInASequenceRunExactlyOnce) {
    for (double dt : kTickSizes) {
        reset();
        std::vector<std::string> calls;
        auto call = [&](const char* name) {
            return CallFunc::create([&calls, name] { calls.push_back(name); });
        };
        node->runAction(Sequence::create(call("a"), Hide::create(), DelayTime::create(0.5f), call("b"),
                                         Show::create(), Place::create({1, 2}), call("c")));
        // A tick of zero length starts the sequence. The call and Hide take no time and run at
        // once, while the delay holds back everything after it.
        app.director().tick(0.f);
        EXPECT_EQ(calls, (std::vector<std::string>{"a"})) << dt;
        EXPECT_FALSE(node->isVisible());
        // Runs far beyond the 0.5 second delay, so a call repeated by a later tick would show up
        // in the list.
        run(2.0, dt);
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"})) << dt;
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getPosition(), Vec2(1, 2));
    }
}

TEST_F(Actions, RepeatForeverKeepsItsRhythmAcrossLongTicks) {
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++rounds; }))));
    // No tick of 1/7 ends on a multiple of 0.25 before the last one, so each round has to hand its
    // leftover time to the next to reach four in one second.
    run(1.0, 1 / 7.0);
    EXPECT_EQ(rounds, 4);
    // A single tick of 2.5 seconds holds ten rounds, which brings the count from 4 to 14.
    run(2.5, 2.5);
    EXPECT_EQ(rounds, 14);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(Actions, TagsFindAndStopActions) {
    Action* move = node->runAction(MoveBy::create(1.f, {10, 0}));
    move->setTag(7);
    Action* fade = node->runAction(FadeOut::create(1.f));
    fade->setTag(8);
    // Shares tag 7 with the move. The lookup must return the action added first, and stopping all
    // by that tag must remove both.
    node->runAction(RotateBy::create(1.f, 90))->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), move);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    node->stopActionByTag(8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Lets a full second pass, the length of all three actions, to show that none of them still
    // touches the node.
    run(1.0, 1 / 60.0);
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(Actions, ActionsPauseWithTheirTargetAndStopOnCleanup) {
    node->runAction(MoveBy::create(1.f, {60, 0}));
    run(0.5, 1 / 60.0);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3);

    // Without cleanup the action is only paused: the second that passes off the scene does not
    // count, and the remaining half moves the node from 40 to 70.
    node->removeFromParentAndCleanup(false);
    run(1.0, 1 / 60.0);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3);
    app.runningScene()->addChild(node);
    run(0.5, 1 / 60.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 70.f);

    node->runAction(MoveBy::create(1.f, {60, 0}));
    // This removal cleans up, so the new action is gone for good and adding the node again does
    // not bring it back.
    node->removeFromParent();
    app.runningScene()->addChild(node);
    run(1.0, 1 / 60.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 70.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, ActionRunOnANodeOffTheSceneWaitsForItToEnter) {
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveTo::create(0.5f, {100, 0}));
    run(1.0, 1 / 60.0);
    EXPECT_EQ(loose->getPosition(), Vec2(0, 0));
    // The time spent off the scene was not used up, so the move still needs its whole 0.5 seconds
    // from here.
    app.runningScene()->addChild(loose);
    run(0.5, 1 / 60.0);
    EXPECT_EQ(loose->getPosition(), Vec2(100, 0));
}

TEST_F(Actions, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    bool after = false;
    // Only a raw pointer is kept, and the node is expected to be freed during the run, so the
    // checks below look at the scene's child count and not at `child`.
    Node* child = Node::create();
    app.runningScene()->addChild(child);
    child->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                      CallFunc::create([&] { after = true; })));
    // A second action is still running when RemoveSelf takes the node away in the middle of a
    // step.
    child->runAction(RepeatForever::create(RotateBy::create(1.f, 360)));
    run(0.2, 1 / 60.0);
    EXPECT_EQ(app.runningScene()->getChildrenCount(), 1u); // only `node` is left
    EXPECT_FALSE(after);
}

TEST_F(Actions, ActionsMayStartAndStopOthersFromInsideAStep) {
    RefPtr<Node> other = Node::create();
    app.runningScene()->addChild(other);
    other->runAction(MoveBy::create(1.f, {100, 0}));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         other->stopAllActions();
                                         node->runAction(MoveBy::create(0.5f, {1, 0}));
                                     })));
    run(0.1, 0.1);
    // Whether `other` moved in the tick that stopped it depends on the stepping order, so its
    // position is read here and not assumed.
    float stoppedAt = other->getPositionX();
    run(0.5, 1 / 60.0);
    EXPECT_EQ(other->getPositionX(), stoppedAt);
    EXPECT_FLOAT_EQ(node->getPositionX(), 11.f);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    const std::pair<const char*, std::function<float(float)>> curves[] = {
        {"in", [](float t) { return easing::in(t, 2.5f); }},
        {"out", [](float t) { return easing::out(t, 2.5f); }},
        {"inOut", [](float t) { return easing::inOut(t, 3.f); }},
        {"sineIn", easing::sineIn},
        {"sineOut", easing::sineOut},
        {"sineInOut", easing::sineInOut},
        {"exponentialIn", easing::exponentialIn},
        {"exponentialOut", easing::exponentialOut},
        {"exponentialInOut", easing::exponentialInOut},
        {"backIn", easing::backIn},
        {"backOut", easing::backOut},
        {"bounceOut", easing::bounceOut},
        {"elasticOut", [](float t) { return easing::elasticOut(t); }},
    };
    for (auto& [name, curve] : curves) {
        // Both ends are compared exactly, since an eased action can only land precisely on its
        // target if the curve gives precisely 1 there.
        EXPECT_EQ(curve(0.f), 0.f) << name;
        EXPECT_EQ(curve(1.f), 1.f) << name;
        // Continuous at the ends: close by inside, no jump onto the pinned value.
        EXPECT_NEAR(curve(1e-6f), 0.f, 1e-2f) << name;
        EXPECT_NEAR(curve(1.f - 1e-6f), 1.f, 1e-2f) << name;
    }
    EXPECT_NEAR(easing::sineOut(0.5f), std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(easing::inOut(0.5f, 2.f), 0.5f, 1e-6);
    // These two curves overshoot before settling, so eased progress may exceed 1 on the way.
    EXPECT_GT(easing::backOut(0.7f), 1.f);
    EXPECT_GT(easing::elasticOut(0.1f), 1.f);
}
