/*
 * Checks where a list view puts its items and how it scrolls to them, by comparing world
 * rectangles in a headless app. The fixture fills a list, puts it in a running scene and ticks one
 * frame, so the items are laid out before a test reads them. A test that then changes the padding,
 * the gravity or the items brings about another layout, by doLayout or by a tick. Expected values
 * are written as sums that follow the layout from the list's corner at (50, 100).
 */
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/ListView.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

Node* box(Size size, Vec2 anchor = {0.5f, 0.5f}) {
    Node* node = Node::create();
    node->setContentSize(size);
    node->setAnchorPoint(anchor);
    return node;
}

// The world rectangle a node covers.
Rect worldBox(const Node* node) {
    // The rectangle starts at the node's own (0, 0) whatever its anchor point is, so boxes with
    // different anchors compare alike.
    Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

struct ListFixture {
    // Members are initialised in this order, so the app exists before the list is created.
    HeadlessApp app;
    ListView* list = ListView::create(Size(300, 500));

    ListFixture() {
        list->setPosition(50, 100);
        list->setItemsMargin(10);
        // Left, top, right, bottom: 20 points show above the first item and 100 below the last.
        list->setPadding(0, 20, 0, 100);
        for (int i = 0; i < 30; ++i)
            list->pushBackItem(box(Size(200, 100)));
        Scene* scene = Scene::create();
        scene->addChild(list);
        app.runScene(scene);
        app.tick();
    }
};

} // namespace

TEST(ListView, StacksItemsFromTheTopWithMarginAndPadding) {
    ListFixture f;
    // 20 + 30 x 100 + 29 x 10 + 100.
    EXPECT_EQ(f.list->getInnerContainerSize(), Size(300, 3410));
    Rect first = worldBox(f.list->getItem(0));
    EXPECT_FLOAT_EQ(first.maxY(), 100 + 500 - 20);
    EXPECT_FLOAT_EQ(first.midX(), 50 + 150);
    Rect second = worldBox(f.list->getItem(1));
    EXPECT_FLOAT_EQ(first.minY() - second.maxY(), 10);
}

TEST(ListView, GravityPlacesItemsAcrossTheList) {
    const std::pair<ListView::Gravity, float> cases[] = {{ListView::Gravity::kLeft, 10},
                                                         {ListView::Gravity::kRight, 300 - 20 - 200},
                                                         {ListView::Gravity::kCenterHorizontal, 10 + 35}};
    for (auto [gravity, left] : cases) {
        ListFixture f;
        // Left 10 and right 20 leave 270 points for a 200 wide item. Centring halves the 70 to
        // spare, so the left edge lies at 10 + 35 = 45.
        f.list->setPadding(10, 0, 20, 0);
        f.list->setGravity(gravity);
        f.list->doLayout();
        EXPECT_FLOAT_EQ(worldBox(f.list->getItem(3)).minX() - 50, left) << int(gravity);
    }
}

TEST(ListView, JumpToItemPutsTheItemWhereAsked) {
    ListFixture f;
    f.list->jumpToItem(20, {0.5f, 0.5f}, {0.5f, 0.5f});
    Rect item = worldBox(f.list->getItem(20));
    EXPECT_FLOAT_EQ(item.midY(), 100 + 250);
    // The last item cannot come to the top: the container stops at its end, the padding showing.
    f.list->jumpToItem(29, {0.f, 1.f}, {0.f, 1.f});
    EXPECT_FLOAT_EQ(f.list->getInnerContainerPosition().y, 0.f);
    EXPECT_FLOAT_EQ(worldBox(f.list->getItem(29)).minY(), 100 + 100);
}

TEST(ListView, ScrollToItemGetsThereOverTime) {
    ListFixture f;
    f.list->scrollToItem(10, {0.5f, 1.f}, {0.5f, 1.f}, 0.4f);
    f.app.advance(0.2);
    // The top of item 10 starts at 580 - 10 x 110 = -520, so being past -400 but below 600 shows a
    // scroll still under way.
    EXPECT_GT(worldBox(f.list->getItem(10)).maxY(), 600.f - 1000.f);
    EXPECT_LT(worldBox(f.list->getItem(10)).maxY(), 100 + 500);
    f.app.advance(0.25);
    EXPECT_FLOAT_EQ(worldBox(f.list->getItem(10)).maxY(), 100 + 500);
}

TEST(ListView, ItemsAddedOrRemovedLaterAreLaidOutAgain) {
    ListFixture f;
    Node* wide = box(Size(250, 300), {0.f, 0.f});
    f.list->insertItem(wide, 0);
    f.list->removeItem(5);
    f.app.tick();
    EXPECT_EQ(f.list->getIndex(wide), 0u);
    EXPECT_EQ(f.list->getItemCount(), 30u);
    // Item 5 was one of the 100 high boxes, so 29 of them remain beside the 300 high one: 3610 in
    // all.
    EXPECT_EQ(f.list->getInnerContainerSize().height, 20 + 29 * 100 + 300 + 29 * 10 + 100);
    EXPECT_FLOAT_EQ(worldBox(wide).maxY(), 100 + 500 - 20);
    // Centred by its size, (300 - 250) / 2 = 25, although its anchor is the corner and not the
    // middle.
    EXPECT_FLOAT_EQ(worldBox(wide).minX(), 50 + 25);
}

TEST(ListView, AHorizontalListRunsFromTheLeft) {
    HeadlessApp app;
    ListView* list = ListView::create(Size(500, 200), ScrollView::Direction::kHorizontal);
    list->setItemsMargin(20);
    list->setGravity(ListView::Gravity::kBottom);
    for (int i = 0; i < 5; ++i)
        list->pushBackItem(box(Size(150, 80)));
    Scene* scene = Scene::create();
    scene->addChild(list);
    app.runScene(scene);
    app.tick();
    EXPECT_EQ(list->getInnerContainerSize(), Size(5 * 150 + 4 * 20, 200));
    // One item and one margin come before it: 150 + 20.
    EXPECT_FLOAT_EQ(worldBox(list->getItem(1)).minX(), 170);
    EXPECT_FLOAT_EQ(worldBox(list->getItem(1)).minY(), 0);
    // The content is 830 wide in a 500 wide view, so there is room to move left.
    app.drag({400, 100}, {300, 100}, 5);
    EXPECT_LT(list->getInnerContainerPosition().x, 0.f);
}
