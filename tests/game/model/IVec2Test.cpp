/*
 * Checks the grid arithmetic of the board and the colour lookup used with it. Cells hold signed
 * 8-bit coordinates and sort by y, then x; the tests take them from single steps through
 * conversion to screen points and back, and on to the number of cells in a line. Expected points
 * are worked out from the visible size and the origin, so they hold for any screen size. The
 * palette tests fix which indices fall back to opaque black and how packed ARGB values unpack.
 */
#include "game/model/IVec2.h"
#include "game/model/Palette.h"

#include "engine/scene/Director.h"

#include <gtest/gtest.h>

#include <set>

using namespace game;

TEST(IVec2, OrdersByRowThenColumnAndWrapsInEightBits) {
    std::set<IVec2> cells{{5, 1}, {-3, 2}, {0, 1}, {7, 0}, {-1, -1}};
    std::vector<IVec2> ordered(cells.begin(), cells.end());
    EXPECT_EQ(ordered, (std::vector<IVec2>{{-1, -1}, {7, 0}, {0, 1}, {5, 1}, {-3, 2}}));
    // 127 + 1 does not fit in a signed byte, so x comes back as -128.
    EXPECT_EQ(IVec2(127, 0) + IVec2(1, 0), IVec2(-128, 0));
    EXPECT_EQ(IVec2(2, 3).move(kDirLeft), IVec2(1, 3));
    EXPECT_EQ(IVec2(2, 3).move(kDirUp), IVec2(2, 4));
    EXPECT_EQ(IVec2(2, 3).move(kDirRight), IVec2(3, 3));
    EXPECT_EQ(IVec2(2, 3).move(kDirDown), IVec2(2, 2));
    EXPECT_EQ(IRect(1, 1, 2, 2).move(kDirDown), IRect(1, 0, 2, 2));
}

TEST(IVec2, BoardPointsAndCells) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 o = getOrigin();
    EXPECT_FLOAT_EQ(o.x, (screen.width - 16 * 42) / 2.f);
    EXPECT_FLOAT_EQ(o.y, screen.height / 2.f - 190);
    EXPECT_EQ(IVec2(3, 2).toGL(), o + eng::Vec2(3.5f * 42, 2.5f * 42));
    EXPECT_EQ(IRect(1, 2, 3, 4).toGL(), eng::Rect(o.x + 42, o.y + 84, 126, 168));

    // Truncation towards zero: up to one cell left of or below the board still maps to 0.
    const std::pair<eng::Vec2, IVec2> cases[] = {
        {{-21, 10}, {0, 0}}, {{10, -41}, {0, 0}}, {{-43, 10}, {-1, 0}},
        {{42, 85}, {1, 2}},  {{671, 0}, {15, 0}},
    };
    // -41 / 42 is about -0.98 and truncates to 0, while -43 / 42 is about -1.02 and gives -1.
    for (auto [local, cell] : cases)
        EXPECT_EQ(IVec2::fromGL(o + local), cell) << local.x << "," << local.y;
    for (IVec2 cell : {IVec2(0, 0), IVec2(7, 11), IVec2(15, 17)})
        EXPECT_EQ(IVec2::fromGL(cell.toGL()), cell);
}

TEST(ILine, LengthCountsCells) {
    EXPECT_EQ(ILine({2, 3}, {2, 3}, kDirLeft).length(), 1);
    // Both end cells count: 5 - 2 + 1 = 4.
    EXPECT_EQ(ILine({2, 3}, {5, 3}, kDirUp).length(), 4);
    EXPECT_EQ(ILine({2, 3}, {2, 7}, kDirRight).length(), 5);
}

TEST(Palette, ColoursAndInvalidIndices) {
    EXPECT_EQ(getDrawColor(0), eng::Color4F(0, 0, 0, 1));
    EXPECT_EQ(getDrawColor(21), eng::Color4F(0, 0, 0, 1));
    EXPECT_EQ(getDrawColor(255), eng::Color4F(0, 0, 0, 1));
    EXPECT_EQ(getDrawColor(15), getDrawColor(16));
    EXPECT_EQ(getDrawColor(1), argbf(0xFF323232));
    EXPECT_EQ(getDrawColor(20), argbf(0xFFFD0A7E));
    EXPECT_EQ(getDrawColorArgb(10), 0xFFFF3A3Au);
    EXPECT_FLOAT_EQ(argbf(0x80FF0000).a, 128 / 255.f);
    EXPECT_EQ(argb(0x80102030), eng::Color4B(0x10, 0x20, 0x30, 0x80));
}
