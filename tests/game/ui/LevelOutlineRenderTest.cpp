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
        eng::AutoreleasePool pool;
        eng::RefPtr<LevelData> level(LevelData::create(0));
        ShapeData& shape = level->addShape();
        for (IVec2 c : {IVec2(0, 0), IVec2(1, 0), IVec2(0, 1)})
            shape.blocks.push_back({c.x, c.y, {1}});

        // Fitted into 84 x 84 at (50, 50): cell (0, 0) covers [50, 92] x [50, 92].
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create(kBackground, 200, 200));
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
