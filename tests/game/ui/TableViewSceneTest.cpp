/*
 * Tests a scrolling table that builds cells only for the rows in view and reuses those that have
 * left it. The data source answers from plain lists of heights and logs each request, so a test
 * can tell which cells were asked for and how many had to be created. Rows are checked by their
 * distance from the top of the view, although the y axis points up. A change to the heights
 * reaches the table through reloadData().
 */
#include "game/ui/TableView.h"
#include "tests/game/ui/UiSceneFixture.h"

#include <vector>

using namespace game;

namespace {

// Sections of cells with the given heights; cells are reused from the table's off-screen list.
class Source : public TableViewDataSource {
public:
    std::vector<std::vector<float>> heights;
    // Has to be set before the table asks for a cell, since cellAtIndex() dequeues from it;
    // makeTable() does so ahead of reloadData().
    TableView* table = nullptr;
    // Counts cells created, not cells handed out; the difference is reuse.
    int built = 0;
    std::vector<std::pair<int, int>> asked;

    int numOfSections() override { return int(heights.size()); }
    int numOfCellsInSection(int section) override { return int(heights[section].size()); }
    float heightOfCell(int section, int index) override { return heights[section][index]; }
    TableViewCell* cellAtIndex(int section, int index) override {
        asked.emplace_back(section, index);
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++built;
        }
        // Done for reused cells too, as the row they served before may have had another height.
        cell->setContentSize({600.f, heights[section][index]});
        return cell;
    }
};

struct TableViewSceneTest : uitest::UiScene {
    // A 750 x 400 table at the bottom of the screen.
    TableView* makeTable(std::vector<std::vector<float>> heights, float topInset = 0.f,
                         float bottomInset = 0.f) {
        source.heights = std::move(heights);
        table = TableView::create({750.f, 400.f}, &source);
        source.table = table;
        table->setTopInset(topInset);
        table->setBottomInset(bottomInset);
        scene->addChild(table);
        table->reloadData();
        return table;
    }
    // Where a cell's centre is in the view, as (x, distance of its top edge below the view's top).
    std::pair<float, float> placeInView(int section, int index) const {
        TableViewCell* cell = table->getCellAt(section, index);
        if (!cell)
            return {-1.f, -1.f};
        // The sum is the centre's height above the bottom of the view. A centre at 350 with a cell
        // height of 100 has its top edge at 400, so the distance is 0. A row without a cell gives
        // -1 for both values instead.
        eng::Vec2 centre = cell->getPosition() + table->getInnerContainerPosition();
        return {centre.x, 400.f - (centre.y + cell->getContentSize().height * 0.5f)};
    }
    // Flat indices count on through the sections: with two sections of ten rows, row 5 of the
    // second is 15.
    std::vector<int> visibleFlat() const {
        std::vector<int> flat;
        for (int s = 0; s < int(source.heights.size()); ++s)
            for (int i = 0; i < int(source.heights[s].size()); ++i)
                if (table->getCellAt(s, i))
                    flat.push_back(table->flatIndex(s, i));
        return flat;
    }

    Source source;
    TableView* table = nullptr;
};

const std::vector<float> tenRows(10, 100.f);

} // namespace

TEST_F(TableViewSceneTest, BuildsOnlyTheCellsInViewBelowTheTopInset) {
    makeTable({{100.f, 100.f, 100.f}, {}, {100.f, 100.f, 100.f, 100.f, 100.f}}, 20.f, 30.f);
    EXPECT_FLOAT_EQ(table->getInnerContainerSize().height, 20.f + 800.f + 30.f);
    EXPECT_TRUE(table->isBounceEnabled());
    // 20 + 4 × 100 passes the 400-point view: the fourth cell (first of the third section) shows in part.
    EXPECT_EQ(source.asked, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {2, 0}}));
    EXPECT_EQ(placeInView(0, 0), std::make_pair(375.f, 20.f));
    // Three rows of 100 and the inset of 20 lie above; the empty section adds no height. The next
    // row would start at 420, outside the view.
    EXPECT_EQ(placeInView(2, 0), std::make_pair(375.f, 320.f));
    EXPECT_EQ(table->getCellAt(2, 1), nullptr);
    EXPECT_EQ(table->getCellAt(1, 0), nullptr) << "an empty section has no cells";
    EXPECT_EQ(table->getCellAt(2, 0)->getSection(), 2);
}

TEST_F(TableViewSceneTest, AShortListFillsTheViewFromTheTop) {
    makeTable({{50.f, 70.f}});
    // The rows add up to only 120, yet the container is made as tall as the view, so that they can
    // start at its top.
    EXPECT_FLOAT_EQ(table->getInnerContainerSize().height, 400.f);
    EXPECT_EQ(placeInView(0, 0).second, 0.f);
    EXPECT_EQ(placeInView(0, 1).second, 50.f);
}

TEST_F(TableViewSceneTest, ScrollingRetiresCellsAndReusesThem) {
    makeTable({tenRows, tenRows});
    EXPECT_EQ(visibleFlat(), (std::vector<int>{0, 1, 2, 3}));
    app.drag({375.f, 100.f}, {375.f, 350.f}, 20);
    app.advance(2.0); // glide and settle
    std::vector<int> shown = visibleFlat();
    ASSERT_FALSE(shown.empty());
    EXPECT_GT(shown.front(), 0) << "the list moved up";
    // A 400-point view touches four rows of 100 when they line up with its edge and five when they
    // do not.
    EXPECT_LE(shown.size(), 5u);

    table->jumpToItem(1, 5);
    EXPECT_EQ(placeInView(1, 5).second, 0.f);
    EXPECT_EQ(visibleFlat(), (std::vector<int>{15, 16, 17, 18}));
    table->jumpToItemBottom(1, 0);
    // Its bottom edge meets the view's, so its top lies at 400 - 100 = 300.
    EXPECT_EQ(placeInView(1, 0).second, 300.f);
    EXPECT_EQ(visibleFlat(), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_LE(source.built, 10) << "cells that left the view are used again";
}

TEST_F(TableViewSceneTest, JumpsStopAtTheEndsOfTheList) {
    makeTable({tenRows});
    table->jumpToItem(0, 9);
    // Ten rows make 1000 points, so the list can scroll by 600 at most; row 9 starts at 900 and
    // ends up at 300.
    EXPECT_EQ(placeInView(0, 9).second, 300.f) << "the last cell cannot come to the top";
    table->jumpToItemBottom(0, 0);
    EXPECT_EQ(placeInView(0, 0).second, 0.f);
    table->jumpToItem(0, 10); // no such cell
    EXPECT_EQ(placeInView(0, 0).second, 0.f);
}

TEST_F(TableViewSceneTest, ScrollToItemMovesOnlyAsFarAsNeeded) {
    makeTable({tenRows});
    // Row 6 covers 600 to 700, so a scroll of 300 is enough to bring its lower edge to 400.
    table->scrollToItem(0, 6, 0.3f);
    app.advance(0.5);
    EXPECT_EQ(placeInView(0, 6).second, 300.f) << "from above: the bottom edge comes up to the view's";
    table->scrollToItem(0, 5, 0.3f);
    app.advance(0.5);
    EXPECT_EQ(placeInView(0, 6).second, 300.f) << "already in view: nothing moves";
    table->scrollToItem(0, 1, 0.3f);
    app.advance(0.5);
    EXPECT_EQ(placeInView(0, 1).second, 0.f) << "from below: the top edge goes to the view's";
    // Row 4 is already in view at 300, but unlike scrollToItem() this call moves it to the top all
    // the same.
    table->scrollToItemTop(0, 4, 0.3f);
    app.advance(0.5);
    EXPECT_EQ(placeInView(0, 4).second, 0.f);
}

TEST_F(TableViewSceneTest, ReloadKeepsTheScrollPositionAndFollowsNewData) {
    makeTable({tenRows});
    table->jumpToItem(0, 3);
    source.heights[0].insert(source.heights[0].end(), 5, 100.f); // more rows at the end
    source.heights[0][3] = 150.f;
    // Emptied so that the front of the log is the reload's first request.
    source.asked.clear();
    table->reloadData();
    // The five new rows make the container taller, so its position has to change for row 3 to stay
    // at the top.
    EXPECT_EQ(placeInView(0, 3).second, 0.f);
    EXPECT_EQ(table->getCellAt(0, 3)->getContentSize().height, 150.f);
    EXPECT_EQ(source.asked.front(), std::make_pair(0, 3)) << "every cell on screen is asked for again";

    // One row of 100 leaves no room for the old scroll of 300.
    source.heights = {{100.f}};
    table->reloadData();
    EXPECT_EQ(visibleFlat(), std::vector<int>{0}) << "a shorter list clamps back into view";
    EXPECT_EQ(placeInView(0, 0).second, 0.f);
}
