#include "game/model/LevelDataInternal.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

// A picture of one piece holding the given cells (absolute positions, offset 0).
eng::RefPtr<LevelDataInternal> pictureOf(const std::vector<IVec2>& cells) {
    eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::create());
    ShapeData& shape = picture->addShape();
    for (IVec2 c : cells)
        shape.blocks.push_back({c.x, c.y, {1}});
    return picture;
}

std::vector<ILine> sorted(std::vector<ILine> lines) {
    std::sort(lines.begin(), lines.end(), [](const ILine& a, const ILine& b) {
        return std::tuple(int(a.dir), a.from.key(), a.to.key()) <
               std::tuple(int(b.dir), b.from.key(), b.to.key());
    });
    return lines;
}

bool overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

float area(const std::vector<eng::Rect>& rects) {
    float sum = 0;
    for (const eng::Rect& r : rects)
        sum += r.size.width * r.size.height;
    return sum;
}

} // namespace

class PixelContainerTest : public testing::Test {
    eng::AutoreleasePool pool_;
};

TEST_F(PixelContainerTest, BordersAsRunsOfEdges) {
    struct Case {
        const char* what;
        std::vector<IVec2> cells;
        std::vector<ILine> border;
    };
    const Case cases[] = {
        {"single cell",
         {{2, 3}},
         {{{2, 3}, {2, 3}, kDirLeft},
          {{2, 3}, {2, 3}, kDirUp},
          {{2, 3}, {2, 3}, kDirRight},
          {{2, 3}, {2, 3}, kDirDown}}},
        {"horizontal bar",
         {{0, 0}, {1, 0}, {2, 0}},
         {{{0, 0}, {0, 0}, kDirLeft},
          {{0, 0}, {2, 0}, kDirUp},
          {{2, 0}, {2, 0}, kDirRight},
          {{0, 0}, {2, 0}, kDirDown}}},
        {"stacked cells",
         {{4, 1}, {4, 2}},
         {{{4, 1}, {4, 2}, kDirLeft},
          {{4, 2}, {4, 2}, kDirUp},
          {{4, 1}, {4, 2}, kDirRight},
          {{4, 1}, {4, 1}, kDirDown}}},
        {"L shape",
         {{0, 0}, {1, 0}, {1, 1}},
         {{{0, 0}, {0, 0}, kDirLeft},
          {{1, 1}, {1, 1}, kDirLeft},
          {{0, 0}, {0, 0}, kDirUp},
          {{1, 1}, {1, 1}, kDirUp},
          {{1, 0}, {1, 1}, kDirRight},
          {{0, 0}, {1, 0}, kDirDown}}},
        {"two rows with a gap merge only neighbours",
         {{0, 0}, {1, 0}, {3, 0}},
         {{{0, 0}, {0, 0}, kDirLeft},
          {{3, 0}, {3, 0}, kDirLeft},
          {{0, 0}, {1, 0}, kDirUp},
          {{3, 0}, {3, 0}, kDirUp},
          {{1, 0}, {1, 0}, kDirRight},
          {{3, 0}, {3, 0}, kDirRight},
          {{0, 0}, {1, 0}, kDirDown},
          {{3, 0}, {3, 0}, kDirDown}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(pictureOf(c.cells)->getBorder()), sorted(c.border)) << c.what;
}

TEST_F(PixelContainerTest, VerticalRunsSplitWhereOtherCellsSortBetween) {
    // Cells of another column in the same rows sit between the column's cells in row order.
    std::vector<IVec2> points{{0, 0}, {5, 0}, {0, 1}, {5, 1}};
    std::vector<ILine> out;
    mergeLines(points, kDirLeft, out);
    EXPECT_EQ(out.size(), 4u);
    for (const ILine& line : out)
        EXPECT_EQ(line.length(), 1);
}

TEST_F(PixelContainerTest, ComputeBounds) {
    EXPECT_EQ(pictureOf({{2, 3}, {5, 4}})->computeBounds(), IRect(2, 3, 4, 2));
    EXPECT_EQ(pictureOf({{-1, 0}, {1, -2}})->computeBounds(), IRect(-1, -2, 3, 3));
}

TEST_F(PixelContainerTest, OutlineRectanglesOfASingleCell) {
    // Centre of cell (0, 0) at the origin, cells of 42 points, bars 6 wide, shadow 20 deep.
    OutlineRects rects = pictureOf({{0, 0}})->computeOutlineRects({0, 0}, 1.f, 6.f, 20.f);
    std::vector<eng::Rect> expected{
        {-27, -27, 6, 54}, // left, closing both convex corners
        {-21, 21, 42, 6},  // up
        {21, -27, 6, 54},  // right
        {-21, -27, 42, 6}, // down
    };
    EXPECT_EQ(rects.lines, expected);
    EXPECT_EQ(rects.shadows, (std::vector<eng::Rect>{{-21, -41, 42, 20}}));
    EXPECT_TRUE(pictureOf({{0, 0}})->computeOutlineRects({0, 0}, 1.f, 6.f, 0.f).shadows.empty());
}

TEST_F(PixelContainerTest, ConcaveCornerIsNotOverdrawn) {
    // L shape: the left bar of (1, 1) starts at the corner, where cell (0, 0) lies below-left.
    OutlineRects rects = pictureOf({{0, 0}, {1, 0}, {1, 1}})->computeOutlineRects({0, 0}, 1.f, 6.f, 20.f);
    ASSERT_EQ(rects.lines.size(), 6u);
    auto it = std::find_if(rects.lines.begin(), rects.lines.end(),
                           [](const eng::Rect& r) { return r.minX() == 15; });
    ASSERT_NE(it, rects.lines.end());
    const eng::Rect upperLeft = *it;
    EXPECT_EQ(upperLeft, eng::Rect(15, 21, 6, 48)); // from y = 21 (no extension) to 63 + 6
    // The bar never reaches into the filled cell (0, 0), whose square is [-21, 21] x [-21, 21].
    EXPECT_FALSE(overlap(upperLeft, PixelContainer::cellSquare({0, 0}, {0, 0}, 1.f)));
}

TEST_F(PixelContainerTest, ShadowsAreMadeDisjoint) {
    // At a small scale a shadow deeper than two cells reaches the shadow two rows below.
    auto picture = pictureOf({{0, 2}, {1, 2}, {2, 2}, {1, 0}});
    OutlineRects rects = picture->computeOutlineRects({0, 0}, 0.1f, 1.f, 12.f);
    for (size_t i = 0; i < rects.shadows.size(); ++i)
        for (size_t j = i + 1; j < rects.shadows.size(); ++j)
            EXPECT_FALSE(overlap(rects.shadows[i], rects.shadows[j])) << i << " " << j;

    // The union is kept: a 3-cell and a 1-cell shadow (cells of 4.2 points) crossing in 4.2 x 3.6.
    const float e = 4.2f;
    EXPECT_NEAR(area(rects.shadows), 3 * e * 12 + e * 12 - e * 3.6f, 1e-3);

    std::vector<eng::Rect> crossing{{0, 0, 10, 4}, {4, 2, 10, 4}, {2, 1, 3, 1}};
    std::vector<eng::Rect> disjoint = makeDisjoint(crossing);
    for (size_t i = 0; i < disjoint.size(); ++i)
        for (size_t j = i + 1; j < disjoint.size(); ++j)
            EXPECT_FALSE(overlap(disjoint[i], disjoint[j]));
    EXPECT_FLOAT_EQ(area(disjoint), 40 + 40 - 12);
}
