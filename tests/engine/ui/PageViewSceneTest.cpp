/*
 * Checks how a page view turns, settles and reports its pages. The fixture notes the current index
 * whenever the page event fires, so `turns` tells how often and in what order changes were
 * announced, while x() tells where the container stands: page n shows at -600 x n. Swipes are
 * played frame by frame through the app, and a test then advances time past the turn before it
 * reads the final place.
 */
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// Four 600 x 400 pages in a page view at (75, 300).
struct PageFixture {
    HeadlessApp app;
    PageView* pages = PageView::create(Size(600, 400));
    std::vector<size_t> turns;

    PageFixture() {
        pages->setPosition(75, 300);
        for (int i = 0; i < 4; ++i) {
            Node* page = Node::create();
            page->setContentSize(Size(600, 400));
            pages->addPage(page);
        }
        // The listener keeps a pointer to this fixture, so the fixture must stay where it was
        // built and not be copied.
        pages->addPageEventListener([this](PageView* view, PageView::PageEventType) {
            turns.push_back(view->getCurrentPageIndex());
        });
        Scene* scene = Scene::create();
        scene->addChild(pages);
        app.runScene(scene);
        app.tick();
    }
    float x() const { return pages->getInnerContainerPosition().x; }
    // A drag of `dx` points across the page view's middle; `slow` lets the finger rest before letting go.
    void swipe(float dx, bool slow = false) {
        // The middle of the view is 75 + 300 = 375 across and 300 + 200 = 500 up. A negative `dx`
        // moves the finger left, towards the next page.
        Vec2 from(375 - dx / 2, 500), to(375 + dx / 2, 500);
        app.touchDown(from);
        for (int i = 1; i <= 5; ++i) {
            // A frame passes before each move, so the drag takes time and has a speed when the
            // finger lifts.
            app.tick();
            app.touchMove(from.lerp(to, float(i) / 5));
        }
        if (slow)
            app.advance(0.3);
        app.touchUp(to);
    }
};

} // namespace

TEST(PageView, ASwipeTurnsOnePageAndFiresTheEventWhenItSettles) {
    PageFixture f;
    EXPECT_EQ(f.pages->getCurrentPageIndex(), 0u);
    // A quarter of the page width is enough here because the finger is still moving when it lifts.
    f.swipe(-150);
    EXPECT_TRUE(f.turns.empty());
    f.app.advance(PageView::kPageTurnDuration + 0.05);
    EXPECT_EQ(f.pages->getCurrentPageIndex(), 1u);
    EXPECT_FLOAT_EQ(f.x(), -600.f);
    EXPECT_EQ(f.turns, std::vector<size_t>{1});
    f.swipe(150);
    f.app.advance(0.4);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(f.turns, (std::vector<size_t>{1, 0}));
}

TEST(PageView, AShortSlowDragReturnsAndALongOneTurns) {
    PageFixture f;
    // With the finger at rest only the distance counts: 200 of 600 points falls back, 400 of 600
    // goes on to the next page.
    f.swipe(-200, true);
    f.app.advance(0.4);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
    EXPECT_TRUE(f.turns.empty());
    f.swipe(-400, true);
    f.app.advance(0.4);
    EXPECT_EQ(f.pages->getCurrentPageIndex(), 1u);
    EXPECT_EQ(f.turns, std::vector<size_t>{1});
}

TEST(PageView, PastTheFirstPageItBouncesBack) {
    PageFixture f;
    f.swipe(300);
    EXPECT_GT(f.x(), 0.f);
    f.app.advance(0.4);
    EXPECT_FLOAT_EQ(f.x(), 0.f);
    EXPECT_TRUE(f.turns.empty());
}

TEST(PageView, TurnsByCall) {
    PageFixture f;
    f.pages->scrollToPage(3);
    // The index names the target at once, while the event waits until the scroll has arrived.
    EXPECT_EQ(f.pages->getCurrentPageIndex(), 3u);
    f.app.advance(0.15);
    EXPECT_TRUE(f.turns.empty());
    f.app.advance(0.2);
    EXPECT_FLOAT_EQ(f.x(), -1800.f);
    EXPECT_EQ(f.turns, std::vector<size_t>{3});
    // Setting the index moves the container and fires the event within the call, with no time
    // advanced.
    f.pages->setCurrentPageIndex(1);
    EXPECT_FLOAT_EQ(f.x(), -600.f);
    EXPECT_EQ(f.turns, (std::vector<size_t>{3, 1}));
    // Beyond the last page is the last page; the same page again fires nothing.
    f.pages->scrollToPage(9);
    f.app.advance(0.4);
    f.pages->setCurrentPageIndex(3);
    EXPECT_EQ(f.turns, (std::vector<size_t>{3, 1, 3}));
}

TEST(PageView, RemovingThePageOnScreenShowsItsNeighbour) {
    PageFixture f;
    f.pages->setCurrentPageIndex(3);
    f.pages->removePageAtIndex(3);
    EXPECT_EQ(f.pages->getCurrentPageIndex(), 2u);
    // No tick comes between, so the removal itself moves the container to page 2, at -2 x 600.
    EXPECT_FLOAT_EQ(f.x(), -1200.f);
    f.pages->removeAllPages();
    EXPECT_EQ(f.pages->getCurrentPageIndex(), PageView::kNoPage);
}

TEST(PageView, AListOnAPageScrollsUpAndDownWhileSidewaysSwipesTurnThePage) {
    PageFixture f;
    ListView* list = ListView::create(Size(600, 400));
    for (int i = 0; i < 10; ++i) {
        Node* row = Node::create();
        row->setContentSize(Size(600, 100));
        list->pushBackItem(row);
    }
    f.pages->getPage(0)->addChild(list);
    f.app.tick();
    float top = list->getInnerContainerPosition().y;
    f.app.drag({375, 400}, {375, 550}, 5);
    // Long enough for the list's glide to die out; otherwise `listY` below would be read from a
    // list still moving.
    f.app.advance(3.0);
    EXPECT_GT(list->getInnerContainerPosition().y, top);
    EXPECT_FLOAT_EQ(f.x(), 0.f);

    float listY = list->getInnerContainerPosition().y;
    f.swipe(-200);
    f.app.advance(0.4);
    EXPECT_EQ(f.turns, std::vector<size_t>{1});
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, listY);
}
