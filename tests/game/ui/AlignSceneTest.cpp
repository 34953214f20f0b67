/*
 * Checks where Align puts a 100 x 40 node on a 750 x 1334 screen and inside a parent. Each test
 * builds a node, lets Align move it and compares the position with one worked out by hand. The
 * tables share the Case shape, so another placement call needs just a row, and every row gets a
 * fresh node, so no position carries over from the row before.
 */
#include "engine/scene/Node.h"
#include "game/ui/Align.h"
#include "tests/game/ui/UiSceneFixture.h"

#include <functional>

using namespace game;

namespace {

struct AlignSceneTest : uitest::UiScene {
    // A 100 x 40 node centred on its position, in a parent of `parentSize`.
    eng::Node* nodeIn(eng::Size parentSize) {
        eng::Node* parent = eng::Node::create();
        parent->setContentSize(parentSize);
        scene->addChild(parent);
        eng::Node* node = eng::Node::create();
        node->setAnchorPoint({0.5f, 0.5f});
        node->setContentSize({100.f, 40.f});
        parent->addChild(node);
        return node;
    }
};

struct Case {
    const char* name;
    std::function<void(Align&)> call;
    eng::Vec2 position;
};

} // namespace

TEST_F(AlignSceneTest, ScreenCallsPlaceAgainstTheVisibleScreen) {
    // left and bottom set the position itself, while the margin calls keep the node's edge that
    // far from the screen's: leftMargin(10) gives 10 + 50 = 60 and topMargin(20) gives 1334 - 20 -
    // 20 = 1294.
    const Case cases[] = {
        {"left/bottom", [](Align& a) { a.left(10).bottom(20); }, {10, 20}},
        {"right/top", [](Align& a) { a.right(10).top(20); }, {740, 1314}},
        {"safeBottom", [](Align& a) { a.left(0).safeBottom(30); }, {0, 30}},
        {"margins low", [](Align& a) { a.leftMargin(10).bottomMargin(20); }, {60, 40}},
        {"margins high", [](Align& a) { a.rightMargin(10).topMargin(20); }, {690, 1294}},
        {"center", [](Align& a) { a.center(5, -5); }, {380, 662}},
        {"centerX/Y", [](Align& a) { a.centerX(-25).centerY(15); }, {350, 682}},
    };
    for (const Case& c : cases) {
        eng::Node* node = nodeIn({300.f, 200.f});
        Align align(node);
        c.call(align);
        EXPECT_EQ(node->getPosition(), c.position) << c.name;
    }
}

TEST_F(AlignSceneTest, ParentCallsPlaceInsideTheParentOrTheScreenWhenItHasNoSize) {
    // An offset counts inwards from an edge but right or up from a centre: parentRight(5, 6) gives
    // 300 - 5 - 50 = 245 and 100 + 6 = 106.
    const Case inParent[] = {
        {"center", [](Align& a) { a.parentCenter(5, 6); }, {155, 106}},
        {"left", [](Align& a) { a.parentLeft(5, 6); }, {55, 106}},
        {"right", [](Align& a) { a.parentRight(5, 6); }, {245, 106}},
        {"top", [](Align& a) { a.parentTop(5, 6); }, {155, 174}},
        {"bottom", [](Align& a) { a.parentBottom(5, 6); }, {155, 26}},
        {"leftTop", [](Align& a) { a.parentLeftTop(5, 6); }, {55, 174}},
        {"leftBottom", [](Align& a) { a.parentLeftBottom(5, 6); }, {55, 26}},
        {"rightTop", [](Align& a) { a.parentRightTop(5, 6); }, {245, 174}},
        {"rightBottom", [](Align& a) { a.parentRightBottom(5, 6); }, {245, 26}},
    };
    for (const Case& c : inParent) {
        eng::Node* node = nodeIn({300.f, 200.f});
        Align align(node);
        c.call(align);
        EXPECT_EQ(node->getPosition(), c.position) << c.name;
    }

    const Case onScreen[] = {
        {"center", [](Align& a) { a.parentCenter(); }, {375, 667}},
        {"rightTop", [](Align& a) { a.parentRightTop(10, 20); }, {690, 1294}},
        {"leftBottom", [](Align& a) { a.parentLeftBottom(); }, {50, 20}},
    };
    // One zero side is enough to fall back to the screen: in 300 x 0 the centre is 375, not 150.
    for (eng::Size empty : {eng::Size(0.f, 0.f), eng::Size(300.f, 0.f)})
        for (const Case& c : onScreen) {
            eng::Node* node = nodeIn(empty);
            Align align(node);
            c.call(align);
            EXPECT_EQ(node->getPosition(), c.position)
                << c.name << " in " << empty.width << "x" << empty.height;
        }

    // The orphan sets no anchor, yet half its size still counts: 750 - 50 = 700.
    eng::Node* orphan = eng::Node::create();
    orphan->setContentSize({100.f, 40.f});
    Align(orphan).parentRightBottom();
    EXPECT_EQ(orphan->getPosition(), eng::Vec2(700.f, 20.f)) << "no parent";
}

// Doubled, the node is 200 x 80, so half of that comes off: 300 - 100 = 200 and 200 - 40 = 160.
TEST_F(AlignSceneTest, AScaledNodeUsesItsScaledSize) {
    eng::Node* node = nodeIn({300.f, 200.f});
    node->setScale(2.f);
    Align(node).parentRightTop();
    EXPECT_EQ(node->getPosition(), eng::Vec2(200.f, 160.f));
}
