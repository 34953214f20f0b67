// A frame moved from one sheet to another keeps its pixels on screen, however it is turned and scaled
// with linear filtering, when it keeps its texel position and both textures are powers of two: the
// texture coordinates then differ by a power of two only, which scales every rounding along with them.
// (The packer's at=X,Y placement relies on this.)
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 160;
constexpr int kFrame = 40;

// A `width` × `height` texture, see-through but for a frame of busy colours and alphas at (x, y).
Texture* sheetWithFrameAt(int width, int height, int x, int y) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (int fy = 0; fy < kFrame; ++fy)
        for (int fx = 0; fx < kFrame; ++fx) {
            uint8_t* p = &rgba[(size_t(y + fy) * size_t(width) + size_t(x + fx)) * 4];
            const uint8_t a = uint8_t(fx * 7 + fy * 3 < 120 ? 255 : 60 + (fx * fy) % 190);
            p[0] = uint8_t((fx * 37 + fy * 11) % 256 * a / 255);
            p[1] = uint8_t((fx * 5 + fy * 53) % 256 * a / 255);
            p[2] = uint8_t((fx * fy * 13) % 256 * a / 255);
            p[3] = a;
        }
    Image image(width, height, std::move(rgba));
    image.markPremultiplied();
    return Texture::create(image, PixelFormat::kRGBA8888, TextureFilter::kLinear);
}

Image drawTurned(Application& app, Texture* texture, int x, int y) {
    RefPtr<Node> root(Node::create());
    const float angles[] = {0.f, 17.f, 33.3f, 71.f, 128.5f};
    const float scales[] = {1.f, 1.37f, 0.81f, 2.05f, 1.f};
    for (int i = 0; i < 5; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrame(
            SpriteFrame::create(texture, Rect(float(x), float(y), float(kFrame), float(kFrame))));
        sprite->setPosition(30.3f + 25.17f * float(i), 40.6f + 19.41f * float(i));
        sprite->setRotation(angles[i]);
        sprite->setScale(scales[i]);
        root->addChild(sprite);
    }
    return OffscreenGL::render(app, *root);
}

} // namespace

TEST(FramePlacementGL, AFrameAtTheSameTexelsOfAnotherPowerOfTwoSheetDrawsTheSameBytes) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    // Where the shop's light stood (2048 × 512), and the smaller sheet it moved to (1024 × 512); the same
    // place in a sheet of the other power-of-two height as well.
    const Image before = drawTurned(*app, sheetWithFrameAt(2048, 512, 406, 2), 406, 2);
    const Image moved = drawTurned(*app, sheetWithFrameAt(1024, 512, 406, 2), 406, 2);
    const Image taller = drawTurned(*app, sheetWithFrameAt(1024, 2048, 406, 2), 406, 2);
    ASSERT_EQ(before.width(), kSize);
    int shown = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Color4B c = OffscreenGL::pixelAt(before, x, y);
            shown += c.r + c.g + c.b > 60;
        }
    EXPECT_GT(shown, 1500) << "the sprites are drawn";
    EXPECT_TRUE(before.pixels() == moved.pixels()) << "a narrower sheet";
    EXPECT_TRUE(before.pixels() == taller.pixels()) << "a taller sheet";
}
