/*
 * Checks the scene graph's nodes: child order, drawing order, lookup, coordinate conversion,
 * cascading opacity and colour, and lifecycle callbacks. Each test builds a small tree by hand and
 * calls visit, onEnter and the like directly, so no frame loop is involved. Drawing and lifecycle
 * order are checked by nodes that append to a vector owned by the test, which therefore has to
 * outlive their callbacks. The node classes defined here are autoreleased, and the fixture holds
 * the pool that takes them.
 */
#include "engine/scene/Node.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

class NodeTest : public testing::Test {
protected:
    // The director is shared by the whole process, so it is reset on both sides of a test: nothing
    // left by an earlier test gets in, and nothing from this one gets out.
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
    // As a member it is constructed before SetUp and destroyed after TearDown, so a pool exists
    // during the test body and both resets.
    AutoreleasePool pool;
};

// Gives the names in the stored order and does no sorting itself, so the tests call
// sortAllChildren before comparing.
std::vector<std::string> namesOf(const Node* parent) {
    std::vector<std::string> names;
    for (auto& child : parent->getChildren())
        names.push_back(child->getName());
    return names;
}

Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// Records the order in which nodes draw.
class RecordingNode : public Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new RecordingNode();
        node->setName(name);
        // The log is borrowed: the node keeps a plain pointer and draw uses it without a null
        // check.
        node->log_ = log;
        // Hands the reference from new to the pool, so callers must not release the node
        // themselves.
        node->autorelease();
        return node;
    }
    void draw(Renderer&, const AffineTransform& nodeToWorld, uint32_t) override {
        log_->push_back(getName());
        // Kept so that a test can check the matrix that visit worked out for this node.
        lastNodeToWorld = nodeToWorld;
    }
    AffineTransform lastNodeToWorld;

private:
    std::vector<std::string>* log_ = nullptr;
};

class NullRenderer : public Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
};

} // namespace

TEST_F(NodeTest, ChildrenSortByZOrderAndKeepTheOrderOfAddition) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    parent->sortAllChildren();
    // b and e have z -1, d has 0, a and c have 1. Equal values keep the order of addition, so b
    // comes before e and a before c.
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"b", "e", "d", "a", "c"}));

    // A reordered child goes after its new equals.
    parent->reorderChild(parent->getChildByName("a"), 1);
    // b goes from the lowest value to the highest. a keeps z 1, but reordering makes it count as
    // added after c, which turns "a, c" into "c, a".
    parent->getChildByName("b")->setLocalZOrder(2);
    parent->sortAllChildren();
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"e", "d", "c", "a", "b"}));
}

TEST_F(NodeTest, VisitDrawsNegativeZFirstThenSelfThenTheRestAndSkipsHiddenSubtrees) {
    std::vector<std::string> drawn;
    Node* root = RecordingNode::create("root", &drawn);
    Node* front = RecordingNode::create("front", &drawn);
    Node* back = RecordingNode::create("back", &drawn);
    Node* hidden = RecordingNode::create("hidden", &drawn);
    root->addChild(front, 1);
    root->addChild(back, -1);
    root->addChild(hidden, 0);
    hidden->addChild(RecordingNode::create("under hidden", &drawn));
    // Zero counts as not negative, so this child draws after its parent.
    front->addChild(RecordingNode::create("front child", &drawn), 0);
    hidden->setVisible(false);

    NullRenderer renderer;
    // front was added before back and nothing has called sortAllChildren, so visit has to put the
    // children in order itself.
    root->visit(renderer, AffineTransform::identity(), 0);
    // back has z -1 and precedes its parent; front has z 1 and follows it. hidden, at z 0, would
    // come between root and front, but being invisible it drops out together with its child.
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "root", "front", "front child"}));
}

TEST_F(NodeTest, TagAndNameLookupAndRemoval) {
    Node* parent = Node::create();
    Node* child = Node::create();
    // The type of the third argument picks the overload: an integer is a tag, a string is a name.
    parent->addChild(child, 0, 101);
    parent->addChild(Node::create(), 0, "name");
    EXPECT_EQ(parent->getChildByTag(101), child);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_NE(parent->getChildByName("name"), nullptr);
    EXPECT_EQ(child->getParent(), parent);

    parent->removeChildByTag(101);
    EXPECT_EQ(child->getParent(), nullptr);
    parent->removeChildByName("name");
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(NodeTest, PositionPlacesTheAnchorPoint) {
    Node* parent = Node::create();
    Node* node = Node::create();
    parent->addChild(node);
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(200, 300);
    // The anchor is the centre, (50, 25) in node space, so the lower-left corner lies at (200 -
    // 50, 300 - 25) = (150, 275).
    EXPECT_EQ(node->getBoundingBox(), Rect(150, 275, 100, 50));
    EXPECT_EQ(node->convertToWorldSpace({0, 0}), Vec2(150, 275));
    EXPECT_EQ(node->convertToNodeSpace({200, 300}), Vec2(50, 25));
    // The AR variants measure from the anchor instead of the corner: the anchor's own world
    // position becomes (0, 0), and 10 to the right of it is (210, 300).
    EXPECT_EQ(node->convertToNodeSpaceAR({200, 300}), Vec2(0, 0));
    EXPECT_EQ(node->convertToWorldSpaceAR({10, 0}), Vec2(210, 300));

    node->setIgnoreAnchorPointForPosition(true);
    // Now the position places the lower-left corner, so the box starts at (200, 300) and keeps its
    // size.
    EXPECT_EQ(node->getBoundingBox(), Rect(200, 300, 100, 50));
}

TEST_F(NodeTest, ScaleAndClockwiseRotationTurnAroundTheAnchor) {
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2.f);
    Node* node = Node::create();
    parent->addChild(node);
    node->setContentSize({10, 10});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(50, 50);
    node->setRotation(90.f);

    // The node's top-left corner (0, 10) is 5 left and 5 up of the anchor; turned a quarter clockwise it
    // lies 5 right and 5 up, then the parent doubles and shifts it.
    Vec2 world = node->convertToWorldSpace({0, 10});
    // In the parent's space the turned corner is at (50 + 5, 50 + 5) = (55, 55). Doubled and
    // shifted by (10, 20) it becomes (120, 130). The comparison allows a tolerance because a
    // quarter turn goes through rounded trigonometry.
    EXPECT_NEAR(world.x, 10 + 2 * 55, 1e-4);
    EXPECT_NEAR(world.y, 20 + 2 * 55, 1e-4);
    Vec2 back = node->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);

    node->setRotation(0.f);
    node->setScale(3.f, 1.f);
    // Scaling about the centre widens 10 to 30, so x starts at 50 - 15 = 35 while y stays at 50 -
    // 5 = 45. The box is in the parent's space, so the parent's scale of 2 plays no part.
    EXPECT_EQ(node->getBoundingBox(), Rect(35, 45, 30, 10));
}

TEST_F(NodeTest, VisitPassesTheNodeToWorldTransform) {
    std::vector<std::string> drawn;
    Node* root = Node::create();
    root->setPosition(100, 0);
    auto* child = RecordingNode::create("child", &drawn);
    child->setPosition(5, 7);
    root->addChild(child);
    NullRenderer renderer;
    root->visit(renderer, AffineTransform::translation(0, 1000), 0);
    // The child's origin passes through its own offset (5, 7), the root's (100, 0) and the (0,
    // 1000) given to visit: x is 5 + 100 and y is 7 + 1000.
    EXPECT_EQ(child->lastNodeToWorld.apply({0, 0}), Vec2(105, 1007));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 is about 64.25, which is shown as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255); // the child does not cascade
    // Switching the flag on updates the subtree at once, and from the child's displayed 64, not
    // its own 128.
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    // The change passes through two levels: the child is back at its own 128, and the fully opaque
    // grandchild takes that over.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    child->setColor({128, 255, 255});
    // Each channel is a product over 255: red 255 * 128, green 0 * 255, blue 128 * 255. getColor
    // still returns the value that was set.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));

    // A node taken out of a cascading parent shows its own values again.
    child->removeFromParentAndCleanup(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, EnterAndExitCallbacksReachTheSubtreeInOrder) {
    std::vector<std::string> calls;
    // The two enter callbacks log after the base call and the two exit callbacks before it. The
    // base call is what reaches the children, so entering is logged child first and exiting parent
    // first.
    struct Tracked : Node {
        std::vector<std::string>* calls;
        void onEnter() override {
            Node::onEnter();
            calls->push_back(getName() + " enter");
        }
        void onEnterTransitionDidFinish() override {
            Node::onEnterTransitionDidFinish();
            calls->push_back(getName() + " did finish");
        }
        void onExitTransitionDidStart() override {
            calls->push_back(getName() + " did start");
            Node::onExitTransitionDidStart();
        }
        void onExit() override {
            calls->push_back(getName() + " exit");
            Node::onExit();
        }
    };
    auto make = [&](const std::string& name) {
        auto* node = new Tracked();
        // The pointer has no initial value, so it must be set before a callback can run.
        node->calls = &calls;
        node->setName(name);
        node->autorelease();
        return node;
    };
    Node* root = make("root");
    root->addChild(make("child"));
    root->onEnter();
    root->onEnterTransitionDidFinish();
    EXPECT_TRUE(root->getChildByName("child")->isRunning());
    // A child added to a running node enters at once.
    root->addChild(make("late"));
    // Leaving a running parent takes the node through both exit steps on its own, while root and
    // child keep running.
    root->removeChildByName("late");
    root->onExitTransitionDidStart();
    root->onExit();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"child enter", "root enter", "child did finish", "root did finish",
                                        "late enter", "late did finish", "late did start", "late exit",
                                        "root did start", "child did start", "root exit", "child exit"}));
}
