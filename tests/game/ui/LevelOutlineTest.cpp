/*
 * Checks the outline drawing and PixelDraw through their vertex lists, without rendering anything.
 * Each drawn part has its own colour, so the tests pick out a part by colour and then compare its
 * extent or its number of vertices, six for a rectangle. The levels come from levelOf(), which
 * puts all cells into one shape.
 */
#include "game/ui/LevelOutline.h"
#include "game/model/Palette.h"
#include "game/ui/PixelDraw.h"

#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

eng::RefPtr<LevelData> levelOf(const std::vector<IVec2>& cells) {
    eng::RefPtr<LevelData> level(LevelData::create(0));
    ShapeData& shape = level->addShape();
    for (IVec2 c : cells)
        shape.blocks.push_back({c.x, c.y, {1}});
    return level;
}

// The extent of the vertices of one colour.
eng::Rect extentOf(const eng::DrawNode& node, eng::Color4B color) {
    // The limits start inverted so that the first match sets all four. If no vertex has the
    // colour, the result has a negative size and equals none of the expected rectangles.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const eng::Vertex& v : node.getVertices()) {
        if (!(v.color == color))
            continue;
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

size_t countOf(const eng::DrawNode& node, eng::Color4B color) {
    const auto& v = node.getVertices();
    return size_t(std::count_if(v.begin(), v.end(), [&](const eng::Vertex& x) { return x.color == color; }));
}

} // namespace

class LevelOutlineTest : public testing::Test {
    // Being a member, it outlives the RefPtrs local to a test body.
    eng::AutoreleasePool pool_;
};

TEST_F(LevelOutlineTest, BoardStyleDrawsShadowCellsThenWhiteBarsAroundTheBoardCells) {
    auto level = levelOf({{0, 0}});
    eng::RefPtr<LevelOutline> outline(LevelOutline::create(level.get(), LevelOutline::kStyleBoard, {}));
    ASSERT_TRUE(outline);
    const auto& vertices = outline->getVertices();
    // Six vertices for the shadow, six for the cell's fill and 24 for four bars; the cell's border
    // adds more. The assertion also keeps size() - 24 below from wrapping around.
    ASSERT_GE(vertices.size(), 6u + 6u + 24u);
    // Shadow first, the four bars last.
    EXPECT_EQ(vertices.front().color, argb(0x23000000));
    for (size_t i = vertices.size() - 24; i < vertices.size(); ++i)
        EXPECT_EQ(vertices[i].color, eng::Color4B(255, 255, 255, 255)) << i;

    const eng::Vec2 c = IVec2(0, 0).toGL();
    // Half a cell is 21 points and the bar adds 6 outside it, so the white reaches 27 from the
    // centre on each side.
    EXPECT_EQ(extentOf(*outline, {255, 255, 255, 255}), eng::Rect(c.x - 27, c.y - 27, 54, 54));
    // The shadow starts at the cell's bottom edge, 21 below the centre, and reaches down to 41. It
    // is as wide as the cell, without the bars.
    EXPECT_EQ(extentOf(*outline, argb(0x23000000)), eng::Rect(c.x - 21, c.y - 41, 42, 20));
    EXPECT_GT(countOf(*outline, argb(0x80DCE2EB)), 0u);
    EXPECT_GT(countOf(*outline, argb(0xFFAFBCD1)), 0u); // the cell's 1-point border
    EXPECT_EQ(outline->getShadowHeight(), 26.f);
    EXPECT_FALSE(LevelOutline::create(nullptr, LevelOutline::kStyleBoard, {}));
}

TEST_F(LevelOutlineTest, FittedStyleCentresThePictureInItsSize) {
    // The cells lie away from the origin to show that their place on the board does not shift the
    // fitted picture. It is 84 x 42, so at scale 1 the spare height of 42 is split into 21 below
    // and 21 above.
    auto level = levelOf({{3, 5}, {4, 5}});
    eng::RefPtr<LevelOutline> outline(
        LevelOutline::create(level.get(), LevelOutline::kStyleFitted, {84, 84}));
    ASSERT_TRUE(outline);
    EXPECT_FLOAT_EQ(outline->computeScale(), 1.f);
    EXPECT_EQ(extentOf(*outline, argb(0x80E6EBFF)), eng::Rect(0, 21, 84, 42));
    EXPECT_EQ(countOf(*outline, argb(0xFFAFBCD1)), 0u);
    EXPECT_EQ(outline->getShadowHeight(), 18.f);

    eng::RefPtr<LevelOutline> small(LevelOutline::create(level.get(), LevelOutline::kStyleFitted, {42, 42}));
    // The width decides: 42 / 84 = 0.5. The picture is then 21 high, which leaves 10.5 below it.
    EXPECT_FLOAT_EQ(small->computeScale(), 0.5f);
    EXPECT_EQ(extentOf(*small, argb(0x80E6EBFF)), eng::Rect(0, 10.5f, 42, 21));
}

TEST_F(LevelOutlineTest, PixelDrawRecoloursInPlace) {
    eng::RefPtr<PixelDraw> pixels(PixelDraw::create({100, 200}, 10.f));
    pixels->setPixelCount(4);
    pixels->drawPixel({1, 2}, getDrawColor(10));
    ASSERT_EQ(pixels->getVertexCount(), 6u);
    // The given origin is the centre of pixel (0, 0), so pixel (1, 2) is centred on (110, 220) and
    // starts 5 points before that on both axes.
    EXPECT_EQ(extentOf(*pixels, getDrawColor(10).toColor4B()), eng::Rect(105, 215, 10, 10));

    pixels->drawPixel({1, 2}, getDrawColor(4));
    EXPECT_EQ(pixels->getVertexCount(), 6u);
    EXPECT_EQ(countOf(*pixels, getDrawColor(4).toColor4B()), 6u);
    EXPECT_EQ(countOf(*pixels, getDrawColor(10).toColor4B()), 0u);

    pixels->drawPixel({0, 0}, getDrawColor(10));
    // The pixel recoloured here is no longer the last one added, so it has to be found by its
    // cell; its neighbour must keep colour 10.
    pixels->drawPixel({1, 2}, getDrawColor(13));
    EXPECT_EQ(pixels->getVertexCount(), 12u);
    EXPECT_EQ(countOf(*pixels, getDrawColor(13).toColor4B()), 6u);
    EXPECT_EQ(extentOf(*pixels, getDrawColor(10).toColor4B()), eng::Rect(95, 195, 10, 10));

    pixels->reset();
    EXPECT_EQ(pixels->getVertexCount(), 0u);
    EXPECT_EQ(pixels->getPixelCount(), 0u);
}

TEST_F(LevelOutlineTest, DrawColorAndDrawOutlineOnAnyPicture) {
    auto level = levelOf({{0, 0}, {1, 0}});
    eng::RefPtr<eng::DrawNode> node(eng::DrawNode::create());
    level->drawColor(node.get(), {0, 0}, 0.5f, getDrawColor(2));
    EXPECT_EQ(node->getVertexCount(), 12u);
    // At scale 0.5 a cell is 21 wide, and the offset is the centre of cell (0, 0), hence the start
    // at -10.5.
    EXPECT_EQ(extentOf(*node, getDrawColor(2).toColor4B()), eng::Rect(-10.5f, -10.5f, 42, 21));

    // The checks below scan the whole vertex list, so the coloured cells have to go first.
    node->clear();
    level->drawOutline(node.get(), {0, 0}, 1.f, 4.f, 0.f, argbf(0xFFFFFFFF), argbf(0x23000000), argbf(0),
                       argbf(0));
    // No shadow and no fill: only the bars.
    EXPECT_EQ(countOf(*node, {255, 255, 255, 255}), node->getVertexCount());
    // The cells span -21 to 63 across and -21 to 21 up; bars of 4 points on each side make that 92
    // x 50.
    EXPECT_EQ(extentOf(*node, {255, 255, 255, 255}), eng::Rect(-25, -25, 92, 50));
}
