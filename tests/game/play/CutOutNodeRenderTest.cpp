// A node drawn around holes that something opaque covers later: the same pixels as drawn whole, the
// holes' pixels not drawn under the cover (and not counted), nothing left out without a cover.
#include "game/play/CutOutNode.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using game::CutOutNode;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 200;
using Px = CutOutNode::PixelRect;

// A 4 x 4 picture with see-through pixels, filtered linearly so that a turned copy shows interpolation.
eng::Texture* picture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t a = uint8_t(60 + 60 * ((x + y) % 4));
            rgba.insert(rgba.end(), {uint8_t(a * x / 4), uint8_t(a * y / 4), uint8_t(a / 2), a});
        }
    return eng::Texture::create(eng::Image(4, 4, std::move(rgba)), eng::PixelFormat::kRGBA8888,
                                eng::TextureFilter::kLinear);
}

} // namespace

TEST(CutOutNodeBands, CoverTheAreaLessTheHolesOnce) {
    const Px area{0, 0, 10, 8};
    struct Case {
        const char* what;
        std::vector<Px> holes;
        std::vector<Px> bands;
    } cases[] = {
        {"no hole", {}, {{0, 0, 10, 8}}},
        {"in the middle", {{2, 3, 5, 6}}, {{0, 0, 10, 3}, {0, 3, 2, 6}, {5, 3, 10, 6}, {0, 6, 10, 8}}},
        {"on the left edge", {{-4, 2, 3, 8}}, {{0, 0, 10, 2}, {3, 2, 10, 8}}},
        {"outside", {{20, 0, 30, 8}}, {{0, 0, 10, 8}}},
        {"the whole area", {{-1, -1, 11, 9}}, {}},
        {"two, side by side and overlapping",
         {{1, 1, 4, 4}, {3, 2, 6, 5}},
         {{0, 0, 10, 1}, {0, 1, 1, 2}, {4, 1, 10, 2}, {0, 2, 1, 4}, {6, 2, 10, 4}, {0, 4, 3, 5}, {6, 4, 10, 5},
          {0, 5, 10, 8}}},
        {"empty", {{4, 4, 4, 6}}, {{0, 0, 10, 8}}},
    };
    for (const Case& c : cases) {
        const std::vector<Px> bands = CutOutNode::bands(area, c.holes);
        EXPECT_EQ(bands, c.bands) << c.what;
        // Every pixel of the area drawn once outside the holes, never inside one.
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x) {
                int drawn = 0;
                for (const Px& b : bands)
                    drawn += x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
                bool inHole = false;
                for (const Px& h : c.holes)
                    inHole |= x >= h.x0 && x < h.x1 && y >= h.y0 && y < h.y1;
                EXPECT_EQ(drawn, inHole ? 0 : 1) << c.what << " at " << x << ", " << y;
            }
    }
}

// A gradient and a turned, see-through sprite drawn around a hole that an opaque box then covers: the same
// bytes as both drawn whole, the hole's pixels counted once less for each; moved off the pixel grid, the
// hole keeps only the whole pixels inside the box.
TEST(CutOutNodeGL, DrawsTheSamePixelsAroundACoveredHole) {
    eng::Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    eng::Renderer& renderer = app->renderer();
    eng::RefPtr<eng::Texture> texture(picture());

    for (const eng::Vec2 at : {eng::Vec2(50.f, 60.f), eng::Vec2(50.3f, 60.6f)}) {
        eng::RefPtr<eng::Node> root(eng::Node::create());
        eng::RefPtr<CutOutNode> under(CutOutNode::create());
        root->addChild(under.get());
        under->addChild(eng::LayerGradient::create({250, 120, 40, 255}, {30, 60, 200, 255}, {0.5f, -0.5f},
                                                   eng::Size(kSize, kSize)));
        eng::Sprite* light = eng::Sprite::createWithSpriteFrame(eng::SpriteFrame::create(texture.get()));
        light->setScale(40.f);
        light->setRotation(23.f);
        light->setPosition(95.f, 105.f);
        under->addChild(light);
        eng::LayerColor* cover = eng::LayerColor::create({20, 200, 90, 255}, 80.f, 70.f);
        cover->setPosition(at);
        root->addChild(cover);

        auto draw = [&](bool holed) {
            under->setHoles(holed ? std::vector<eng::Rect>{{at.x, at.y, 80.f, 70.f}} : std::vector<eng::Rect>{});
            renderer.setPixelCountingEnabled(true);
            auto frame = OffscreenGL::drawFrame(*app, *root, kSize, kSize);
            renderer.setPixelCountingEnabled(false);
            return frame;
        };
        const auto whole = draw(false);
        const auto holed = draw(true);
        EXPECT_EQ(holed.pixels, whole.pixels) << at.x;
        // The hole's whole pixels: 80 x 70 on the grid, 79 x 69 off it; the gradient and the part of the
        // light over the box are left out.
        const double hole = (at.x == 50.f ? 80.0 * 70.0 : 79.0 * 69.0) / (kSize * kSize);
        EXPECT_LT(holed.stats.screensCovered, whole.stats.screensCovered - hole * 1.2) << at.x;
        EXPECT_GT(holed.stats.screensCovered, whole.stats.screensCovered - hole * 2.0) << at.x;
        EXPECT_LT(holed.stats.screensBlended, whole.stats.screensBlended) << at.x;

        // Without the cover the hole shows: the node is drawn around it, nothing else fills it.
        cover->setVisible(false);
        const auto uncovered = draw(true);
        EXPECT_NE(uncovered.pixels, whole.pixels) << at.x;
        cover->setVisible(true);
    }
}
