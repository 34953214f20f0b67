// A clip whose stencil sprite's opaque pixels cover the whole screen is drawn without its stencil: the same
// bytes as with it, and the renderer then sees what the clipped content hides.
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 256;

// A 40 x 40 disc: opaque to a radius of 17, fading out to 19 (premultiplied white).
Texture* disc() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x + 0.5 - 20.0, y + 0.5 - 20.0);
            const uint8_t a = d <= 17.0 ? 255 : d >= 19.0 ? 0 : uint8_t(255 * (19.0 - d) / 2.0);
            rgba.insert(rgba.end(), {a, a, a, a});
        }
    return Texture::create(Image(40, 40, std::move(rgba)));
}

// A picture whose texels all differ, for what lies under the clip.
Texture* ground() {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t h = x * 73856093u ^ y * 19349663u;
            rgba.insert(rgba.end(), {uint8_t(h >> 3), uint8_t(h >> 11), uint8_t(h >> 19), 255});
        }
    return Texture::create(Image(64, 64, std::move(rgba)));
}

} // namespace

TEST(ClippingCoverGL, AStencilCoveringTheScreenIsLeftOutWithTheSameBytes) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    Texture* texture = disc();
    Texture* under = ground();
    // The same picture twice: one frame knows its opaque square (inside the opaque disc), one does not.
    SpriteFrame* known = SpriteFrame::create(texture, Rect(0, 0, 40, 40));
    known->setOpaqueRect(Rect(8, 8, 24, 24));
    SpriteFrame* unknown = SpriteFrame::create(texture, Rect(0, 0, 40, 40));
    ASSERT_GT(known->opaqueRegion().size.width, 0.f);
    ASSERT_EQ(unknown->opaqueRegion().size.width, 0.f);

    struct Case {
        const char* name;
        float scale, rotation;
        bool covers; // the known square holds the screen: no stencil
    };
    const Case cases[] = {
        {"a small disc", 3.f, 0.f, false},
        {"large, its square just short of a corner", 11.f, 0.f, false},
        {"large enough", 14.f, 0.f, true},
        {"turned, too small for the corners", 14.f, 45.f, false},
        {"turned and larger", 20.f, 45.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image frames[2];
        FrameStats stats[2];
        for (int pass = 0; pass < 2; ++pass) {
            RefPtr<Node> root(Node::create());
            Sprite* board = Sprite::createWithTexture(under);
            board->setScale(4.f);
            board->setPosition(kSize / 2.f, kSize / 2.f);
            root->addChild(board);
            Sprite* mask = Sprite::createWithSpriteFrame(pass == 0 ? known : unknown);
            mask->setPosition(kSize / 2.f, kSize / 2.f);
            mask->setScale(c.scale);
            mask->setRotation(c.rotation);
            ClippingNode* clip = ClippingNode::create(mask);
            clip->setAlphaThreshold(0.5f);
            clip->addChild(LayerColor::create(Color4B(230, 120, 40, 255), kSize, kSize));
            root->addChild(clip);
            root->addChild(LayerColor::create(Color4B(20, 40, 200, 100), 60, 60)); // over the clip
            renderer.setPixelCountingEnabled(true);
            frames[pass] = OffscreenGL::render(*app, *root);
            stats[pass] = renderer.lastFrameStats();
            renderer.setPixelCountingEnabled(false);
        }
        EXPECT_TRUE(frames[0].pixels() == frames[1].pixels()) << "the frames differ";
        if (c.covers) {
            // Without the clip's three commands, and the board hidden under the colour is left out.
            EXPECT_LE(stats[0].commands, stats[1].commands - 3);
            EXPECT_LT(stats[0].screensCovered, stats[1].screensCovered - 0.9);
        } else {
            // Clipped both ways (the stencil sprite may draw in more pieces where its frame's opaque part
            // is known, which the counts of commands show but not the covered pixels).
            EXPECT_DOUBLE_EQ(stats[0].screensCovered, stats[1].screensCovered);
        }
    }
}
