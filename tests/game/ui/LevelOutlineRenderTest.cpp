/*
 * Draws a level's outline offscreen and checks single pixels of the resulting image. The first
 * test probes one point in each part of an L-shaped picture; the second counts the grid lines of a
 * board and their widths at several window scales. Both build the level and node tree inside an
 * inner scope, render the tree to an image, and drain the main pool only after that scope has
 * released its objects.
 */
#include "game/ui/LevelOutline.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/render/Renderer.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr eng::Color4B kBackground{64, 64, 64, 255};

// `color` (straight alpha) over the background.
eng::Color4B over(uint32_t argbWord) {
    const eng::Color4B c = eng::Color4B::fromArgb(argbWord);
    auto mix = [&](uint8_t top, uint8_t bottom) { return uint8_t((top * c.a + bottom * (255 - c.a)) / 255); };
    return {mix(c.r, kBackground.r), mix(c.g, kBackground.g), mix(c.b, kBackground.b), 255};
}

} // namespace

TEST(LevelOutlineRender, CellsBarsAndShadowOfAnLShape) {
    eng::Application* app = OffscreenGL::open(200, 200);
    ASSERT_TRUE(app);
    {
        // Declared first, so it is destroyed after the RefPtrs of this scope.
        eng::AutoreleasePool pool;
        eng::RefPtr<LevelData> level(LevelData::create(0));
        ShapeData& shape = level->addShape();
        for (IVec2 c : {IVec2(0, 0), IVec2(1, 0), IVec2(0, 1)})
            shape.blocks.push_back({c.x, c.y, {1}});

        // Fitted into 84 x 84 at (50, 50): cell (0, 0) covers [50, 92] x [50, 92].
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create(kBackground, 200, 200));
        // Two cells of 42 points each way fill the 84-point box exactly, so the picture is drawn
        // at scale 1 and the probes can be read as plain points.
        LevelOutline* outline = LevelOutline::create(level.get(), LevelOutline::kStyleFitted, {84, 84});
        ASSERT_TRUE(outline);
        outline->setPosition(50, 50);
        root->addChild(outline);

        eng::Image frame = OffscreenGL::render(*app, *root);

        const struct {
            int x, y;
            eng::Color4B color;
            const char* what;
        } probes[] = {
            {71, 71, over(0x80E6EBFF), "a cell's pale fill"},
            {113, 71, over(0x80E6EBFF), "the other bottom cell"},
            {47, 71, {255, 255, 255, 255}, "the left bar"},
            {71, 136, {255, 255, 255, 255}, "the top bar"},
            {95, 120, {255, 255, 255, 255}, "the bar beside the concave corner"},
            {120, 120, kBackground, "the empty corner cell"},
            {71, 40, over(0x23000000), "the shadow under the bottom bar"},
            {71, 30, kBackground, "below the shadow"},
        };
        for (const auto& p : probes) {
            eng::Color4B actual = OffscreenGL::pixelAt(frame, p.x, p.y);
            EXPECT_TRUE(testsupport::nearColor(actual, p.color, 6))
                << p.what << ": " << int(actual.r) << "," << int(actual.g) << "," << int(actual.b);
        }
    }
    eng::AutoreleasePool::main().drain();
}

TEST(LevelOutlineRender, BoardGridLinesStayOnePixelAtEveryWindowScale) {
    eng::Application* app = OffscreenGL::open(256, 256);
    ASSERT_TRUE(app);
    {
        eng::AutoreleasePool pool;
        // A 5 x 3 picture; its lower-left corner 20 points from the frame's corner.
        eng::RefPtr<LevelData> level(LevelData::create(0));
        ShapeData& shape = level->addShape();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                shape.blocks.push_back({int8_t(x), int8_t(y), {1}});
        eng::RefPtr<eng::Node> root(eng::Node::create());
        LevelOutline* outline = LevelOutline::create(level.get(), LevelOutline::kStyleBoard, {});
        ASSERT_TRUE(outline);
        // toGL() gives the cell's centre, so half a cell is taken off to reach its lower-left
        // corner. Subtracting that corner from (20, 20) cancels the picture's place on the board.
        const eng::Vec2 corner = IVec2(0, 0).toGL() - eng::Vec2(kGridWidth / 2, kGridWidth / 2);
        outline->setPosition(eng::Vec2(20.f, 20.f) - corner);
        root->addChild(outline);

        // A grid line's pixel: the pale blue-grey of the cell borders, neither the fill nor the white outline.
        auto isLine = [](eng::Color4B c) { return c.b > 180 && c.r < 215; };
        // The outline is built once and only the surface changes between passes, so the one-pixel
        // width has to hold for the same node at each scale.
        for (float scale : {0.5f, 0.6f, 0.75f, 0.9f, 1.f}) {
            // The window shows 256 / scale design points in its 256 pixels.
            app->renderer().setSurface(256, 256, eng::Size(256.f / scale, 256.f / scale));
            eng::Image frame = OffscreenGL::render(*app, *root);
            // Runs of line pixels along the middle of the second cell row and of the third cell column,
            // inside the outline.
            auto runs = [&](bool horizontal) {
                std::vector<int> widths;
                // With cells of 42 points this is y = 83 for the row and x = 125 for the column,
                // both clear of the grid lines that run along the scan.
                const float across = 20.f + kGridWidth * (horizontal ? 1.5f : 2.5f);
                // The 8 points at either end keep the white bars out of the scan. The row is read
                // from 28 to 222 points and crosses the borders at 62, 104, 146 and 188.
                const float from = 20.f + 8.f, to = 20.f + kGridWidth * (horizontal ? 5 : 3) - 8.f;
                int run = 0;
                for (int p = int(from * scale); p <= int(to * scale); ++p) {
                    const int a = int(across * scale);
                    if (isLine(OffscreenGL::pixelAt(frame, horizontal ? p : a, horizontal ? a : p))) {
                        ++run;
                    } else if (run) {
                        // A run is stored when the first pixel after it is not a line. The scan
                        // ends inside a cell's fill, so no run is left open there.
                        widths.push_back(run);
                        run = 0;
                    }
                }
                return widths;
            };
            EXPECT_EQ(runs(true), (std::vector<int>{1, 1, 1, 1})) << "scale " << scale;
            EXPECT_EQ(runs(false), (std::vector<int>{1, 1})) << "scale " << scale;
        }
        // Leaves the renderer at one design point per pixel, whatever scale the list ends with.
        app->renderer().setSurface(256, 256, eng::Size(256.f, 256.f));
    }
    eng::AutoreleasePool::main().drain();
}
