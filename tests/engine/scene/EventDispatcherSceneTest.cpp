/*
 * Sends touches and the back key through a headless app to the event dispatcher and checks which
 * listeners hear them and in what order. The Input fixture builds named nodes and attaches
 * listeners that append "name phase" to a shared log, so a whole dispatch can be compared as one
 * list. What onTouchBegan returns decides whether a listener follows the touch further, and its
 * swallow flag decides whether those behind it hear the touch at all. Nodes that are hidden, off
 * the scene or removed must stay silent.
 */
#include "engine/base/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

class Input : public testing::Test {
protected:
    void SetUp() override { app.runScene(Scene::create()); }

    EventDispatcher& dispatcher() { return *app.director().getEventDispatcher(); }

    // Adds the node to `parent`, or to the running scene if none is given. The returned pointer is
    // not an owning reference, so removing the node can free it.
    Node* addNode(const std::string& name, int z, Node* parent = nullptr) {
        Node* node = Node::create();
        node->setName(name);
        (parent ? parent : app.runningScene())->addChild(node, z);
        return node;
    }

    // A listener that logs "name phase" for every call and claims when `claims` says so.
    EventListenerTouchOneByOne* listen(const std::string& name, bool claims, bool swallows) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        // The lambda keeps its own copies of name and claims, since it is called long after
        // listen() has returned.
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + " began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + " cancelled"); };
        return listener;
    }

    void listenOn(Node* node, bool claims, bool swallows) {
        // The node's name becomes the listener's name in the log, so it has to be set before this
        // call.
        dispatcher().addEventListenerWithSceneGraphPriority(listen(node->getName(), claims, swallows), node);
    }

    std::vector<std::string> log; // outlives the app
    HeadlessApp app;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(Input, TouchesGoFrontToBackInDrawingOrderAfterFixedPriorities) {
    Node* back = addNode("back", -1);
    Node* middle = addNode("middle", 0);
    Node* front = addNode("front", 5);
    Node* frontChild = addNode("front child", 0, front);
    Node* behindFront = addNode("behind front", -1, front);
    for (Node* node : {back, middle, front, frontChild, behindFront})
        listenOn(node, false, false);
    // Added after the node listeners and in descending order, yet expected first and ascending:
    // the priority counts, not the time of adding.
    dispatcher().addEventListenerWithFixedPriority(listen("fixed 10", false, false), 10);
    dispatcher().addEventListenerWithFixedPriority(listen("fixed -5", false, false), -5);

    // Nobody claims or swallows, so everyone is asked. A child with z 0 is drawn over its parent
    // and one with z -1 behind it, hence front child, front, behind front.
    app.touchDown({1, 1});
    EXPECT_EQ(log, (Log{"fixed -5 began", "fixed 10 began", "front child began", "front began",
                        "behind front began", "middle began", "back began"}));
}

TEST_F(Input, OnlyTheClaimerHearsTheRestOfTheTouchAndSwallowingStopsIt) {
    Node* back = addNode("back", 0);
    Node* middle = addNode("middle", 1);
    Node* front = addNode("front", 2);
    listenOn(back, true, false);
    listenOn(middle, true, true);
    // The front listener declines, so it hears only the beginning. The middle one claims and
    // swallows, and although the back one would claim too, it is never asked.
    listenOn(front, false, false);

    app.touchDown({1, 1});
    app.touchMove({2, 2});
    app.touchUp({3, 3});
    EXPECT_EQ(log, (Log{"front began", "middle began", "middle moved", "middle ended"}));
}

TEST_F(Input, ClaimWithoutSwallowingLetsOthersClaimToo) {
    listenOn(addNode("back", 0), true, false);
    listenOn(addNode("front", 1), true, false);
    app.touchDown({1, 1});
    // Both listeners claimed the touch, so both must hear it being cancelled, in the same front to
    // back order.
    app.touchCancel();
    EXPECT_EQ(log, (Log{"front began", "back began", "front cancelled", "back cancelled"}));
}

TEST_F(Input, ListenersOfHiddenNodesAndNodesOffTheSceneHearNothing) {
    Node* hiddenParent = addNode("hidden parent", 0);
    Node* underHidden = addNode("under hidden", 0, hiddenParent);
    Node* shown = addNode("shown", 0);
    RefPtr<Node> loose = Node::create();
    loose->setName("loose");
    listenOn(underHidden, true, false);
    listenOn(shown, false, false);
    listenOn(loose, true, false);
    // The child's own flag stays visible; being under a hidden parent is enough to silence it.
    hiddenParent->setVisible(false);

    app.touchDown({1, 1});
    app.touchUp({1, 1});
    EXPECT_EQ(log, (Log{"shown began"}));

    log.clear();
    hiddenParent->setVisible(true);
    app.touchDown({1, 1});
    app.touchUp({1, 1});
    // Both top nodes have z 0, so the one added later, shown, lies in front and is asked first. It
    // declines, while the other claims and therefore hears the end as well.
    EXPECT_EQ(log, (Log{"shown began", "under hidden began", "under hidden ended"}));
}

TEST_F(Input, ListenersMayBeAddedAndRemovedDuringDispatch) {
    Node* front = addNode("front", 1);
    Node* back = addNode("back", 0);
    listenOn(back, true, false);
    auto* remover = EventListenerTouchOneByOne::create();
    remover->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover began");
        // Runs in the middle of a dispatch. The back listener has not had its turn yet and must
        // lose it, while the one added on the next line has to wait for the next touch, although
        // its node lies in front.
        dispatcher().removeEventListenersForTarget(back);
        listenOn(addNode("added", 2), true, false);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(remover, front);

    app.touchDown({1, 1});
    app.touchUp({1, 1});
    EXPECT_EQ(log, (Log{"remover began"}));
    log.clear();
    app.touchDown({1, 1});
    // The listener added during the first touch now comes first. It claims without swallowing, so
    // the remover is still asked, and the one added during this touch waits again.
    EXPECT_EQ(log, (Log{"added began", "remover began"}));
}

TEST_F(Input, ListenerGoesAwayWithItsNode) {
    Node* node = addNode("node", 0);
    auto* listener = listen("node", true, false);
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    // Keeps the listener alive beyond its node, so that its registration can still be queried
    // afterwards.
    RefPtr<EventListenerTouchOneByOne> kept = listener;
    node->removeFromParent();
    app.tick(); // the node's last reference goes with the frame's pool
    EXPECT_FALSE(kept->isRegistered());
}

TEST_F(Input, TouchCarriesItsLocationsAndTimestamps) {
    std::vector<Touch*> seen;
    Vec2 previous, start;
    int64_t began = 0, ended = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        began = touch->getTimestamp();
        return true;
    };
    listener->onTouchEnded = [&](Touch* touch, Event*) {
        previous = touch->getPreviousLocation();
        // The start location must remain where the finger went down, however many moves followed.
        start = touch->getStartLocation();
        ended = touch->getTimestamp();
        EXPECT_EQ(touch->getLocation(), Vec2(30, 40));
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, addNode("node", 0));

    // The drag goes down, moves twice and lifts, one frame apart each time. Three frames of 1/60
    // second are 0.05 seconds, or 50,000,000 nanoseconds.
    app.drag({10, 10}, {30, 40}, 2);
    EXPECT_EQ(start, Vec2(10, 10));
    EXPECT_EQ(previous, Vec2(30, 40));    // the last move went to the end point already
    EXPECT_EQ(ended - began, 50'000'000); // three frames
}

TEST_F(Input, BackKeyGoesToListenersInOrderUntilOneStopsIt) {
    Node* dialog = addNode("dialog", 10);
    Node* screen = addNode("screen", 0);
    std::vector<std::string> heard;
    auto keys = [&](const std::string& name, bool stops) {
        auto* listener = EventListenerKeyboard::create();
        // Other keys are ignored and passed on; for the back key the listener records its name
        // before it may stop the event.
        listener->onKeyReleased = [&heard, name, stops](KeyCode key, Event* event) {
            if (key != KeyCode::kBack)
                return;
            heard.push_back(name);
            if (stops)
                event->stopPropagation();
        };
        return listener;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(keys("screen", false), screen);
    auto* dialogKeys = keys("dialog", true);
    // Registered after the screen's listener, but its node has z 10 and lies in front, so it is
    // asked first.
    dispatcher().addEventListenerWithSceneGraphPriority(dialogKeys, dialog);

    app.pressBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog"}));
    // With the dialog its listener goes too, so nothing stops the second press from reaching the
    // screen. The list is not cleared, which is why it still begins with the first press.
    dialog->removeFromParent();
    app.pressBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog", "screen"}));
}
