// Opaque draws without blending: the same pixels as blending everything, fewer of them blended, and no
// clear under a backdrop that covers the screen.
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 200;

// A 4 x 4 picture, every pixel alpha 255 when `opaque`, else its left half at alpha 96 (premultiplied).
Texture* picture(bool opaque) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t a = opaque || x >= 2 ? 255 : 96;
            rgba.insert(rgba.end(), {uint8_t(a * (x * 60) / 255), uint8_t(a * (y * 60) / 255), uint8_t(a / 2), a});
        }
    return Texture::create(Image(4, 4, std::move(rgba)), PixelFormat::kRGBA8888, TextureFilter::kNearest);
}

Sprite* sprite(Node* root, Texture* texture, bool opaqueFrame, Vec2 at, uint8_t opacity) {
    SpriteFrame* frame = SpriteFrame::create(texture);
    frame->setOpaque(opaqueFrame);
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setScale(10.f); // 40 x 40
    sprite->setPosition(at.x, at.y);
    sprite->setOpacity(opacity);
    root->addChild(sprite);
    return sprite;
}

struct Frame {
    Image image;
    FrameStats stats;
};

} // namespace

TEST(OpaqueDrawsGL, SamePixelsWithLessBlending) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);

    RefPtr<Node> root(Node::create());
    root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize)); // the backdrop
    auto* box = LayerColor::create(Color4B(200, 30, 30, 255), 60, 60);           // opaque
    box->setPosition(10, 10);
    root->addChild(box);
    auto* glass = LayerColor::create(Color4B(30, 200, 30, 128), 60, 60); // see-through
    glass->setPosition(40, 40);
    root->addChild(glass);
    Texture* solid = picture(true);
    Texture* holes = picture(false);
    sprite(root.get(), solid, true, {140, 40}, 255);  // opaque
    sprite(root.get(), solid, true, {140, 100}, 128); // an opaque frame, faded: blends
    sprite(root.get(), holes, false, {140, 160}, 255);
    sprite(root.get(), solid, true, {60, 160}, 255); // opaque, after blended sprites of other textures

    auto draw = [&](bool unblended) {
        renderer.setOpaqueDrawsUnblended(unblended);
        // Something else on screen first, so a clear that is skipped must not be needed.
        renderer.setClearColor({1.f, 0.f, 1.f, 1.f});
        renderer.beginFrame();
        renderer.endFrame();
        renderer.setClearColor({0.f, 0.f, 0.f, 1.f});
        Frame frame{OffscreenGL::render(*app, *root), renderer.lastFrameStats()};
        return frame;
    };
    const Frame blended = draw(false);
    const Frame opaque = draw(true);
    renderer.setOpaqueDrawsUnblended(true);
    renderer.setPixelCountingEnabled(false);

    ASSERT_EQ(blended.image.width(), kSize);
    EXPECT_TRUE(blended.image.pixels() == opaque.image.pixels()) << "the frames differ";
    const double screen = double(kSize) * kSize;
    // Covered: backdrop, two boxes, four 40 x 40 sprites.
    const double covered = (screen + 2 * 3600 + 4 * 1600) / screen;
    EXPECT_NEAR(blended.stats.screensCovered, covered, 1e-6);
    EXPECT_NEAR(opaque.stats.screensCovered, covered, 1e-6);
    EXPECT_NEAR(blended.stats.screensBlended, covered, 1e-6);
    // Only the glass, the faded sprite and the sprite with see-through pixels blend.
    EXPECT_NEAR(opaque.stats.screensBlended, (3600 + 2 * 1600) / screen, 1e-6);
    EXPECT_EQ(blended.stats.clears, 1);
    EXPECT_EQ(opaque.stats.clears, 0);
    // The pixels themselves: the backdrop, the opaque box, the glass over both, the opaque sprite.
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(opaque.image, 190, 190), Color4B(40, 60, 90, 255)));
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(opaque.image, 20, 20), Color4B(200, 30, 30, 255)));
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(opaque.image, 50, 50),
                                       Color4B(200 / 2 + 15, 30 / 2 + 100, 30 / 2 + 15, 255), 3));
}

// An opaque draw right after a blended one of the same texture joins its batch instead of splitting it.
TEST(OpaqueDrawsGL, OpaqueSpritesJoinTheBlendedBatchBeforeThem) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    RefPtr<Node> root(Node::create());
    Texture* solid = picture(true);
    sprite(root.get(), solid, true, {40, 40}, 128);  // blended
    sprite(root.get(), solid, true, {100, 40}, 255); // opaque: joins
    sprite(root.get(), solid, true, {160, 40}, 128); // blended: still the same batch
    OffscreenGL::render(*app, *root);
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, 1);
}

// A texture made from an image knows whether all its pixels are opaque; a frame of the whole texture says
// the same.
TEST(OpaqueDrawsGL, TexturesFromImagesKnowTheirOpacity) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Texture* solid = picture(true);
    Texture* holes = picture(false);
    EXPECT_TRUE(solid->isOpaque());
    EXPECT_FALSE(holes->isOpaque());
    EXPECT_TRUE(SpriteFrame::create(solid)->isOpaque());
    EXPECT_FALSE(SpriteFrame::create(holes)->isOpaque());
    std::vector<uint8_t> almost(4 * 4 * 4, 255);
    almost[4 * 7 + 3] = 254;
    EXPECT_FALSE(Texture::create(Image(4, 4, std::move(almost)))->isOpaque());
}

namespace {

// A 12 x 12 picture: a see-through three-pixel border (alpha 96, premultiplied) round a 6 x 6 opaque
// centre, every pixel a different colour so that a stretched slice shows its filtering.
Texture* panelPicture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 3 && y < 9;
            const uint8_t a = inside ? 255 : 96;
            rgba.insert(rgba.end(), {uint8_t(a * (x * 21) / 255), uint8_t(a * (y * 21) / 255),
                                     uint8_t(a * ((x + y) * 10) / 255), a});
        }
    return Texture::create(Image(12, 12, std::move(rgba)), PixelFormat::kRGBA8888, TextureFilter::kLinear);
}

} // namespace

// A nine-slice whose centre lies inside its frame's opaque rectangle draws that centre without blending,
// and a sprite cropped inside it stays opaque: the same bytes as blending everything, linear filtering and
// stretching included. Slices reaching the rectangle's edge (where filtering mixes in the see-through
// border) still blend, as do crops reaching outside it.
TEST(OpaqueDrawsGL, NineSliceCentresAndCropsInsideTheOpaqueRectangleDrawUnblended) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);
    renderer.setOcclusionEnabled(false); // the backdrop stays whole under the panels: areas compare
    Texture* texture = panelPicture();
    SpriteFrame* frame = SpriteFrame::create(texture);
    ASSERT_FALSE(frame->isOpaque());
    frame->setOpaqueRect(Rect(3, 3, 6, 6));

    RefPtr<Node> root(Node::create());
    root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
    auto panel = [&](const Rect& caps, Rect at) {
        Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame, caps);
        s->setAnchorPoint({0.f, 0.f});
        s->setPreferredSize(at.size);
        s->setPosition(at.origin.x, at.origin.y);
        root->addChild(s);
        return s;
    };
    auto crop = [&](const Rect& rect, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrame(frame);
        s->setTextureRect(rect);
        s->setAnchorPoint({0.f, 0.f});
        s->setScale(7.5f);
        s->setPosition(at.x, at.y);
        root->addChild(s);
        return s;
    };
    Sprite* inside = crop(Rect(4, 4, 4, 4), {120, 100});  // 30 x 30, opaque
    Sprite* outside = crop(Rect(2, 4, 4, 4), {155, 100}); // reaches the border: blends
    EXPECT_TRUE(inside->getSpriteFrame()->isOpaque());
    EXPECT_FALSE(outside->getSpriteFrame()->isOpaque());

    // After the crops, whose blended batch the first panel's centre is too large to join.
    panel(Rect(4, 4, 4, 4), Rect(10, 10, 100, 80));            // centre inside: opaque
    panel(Rect(3, 3, 6, 6), Rect(10.5f, 100.25f, 90, 70));      // centre at the rectangle's edge: blends
    panel(Rect(4, 4, 4, 4), Rect(120, 10, 70, 60))->setOpacity(200); // faded: blends
    auto draw = [&](bool unblended) {
        renderer.setOpaqueDrawsUnblended(unblended);
        Frame f{OffscreenGL::render(*app, *root), renderer.lastFrameStats()};
        return f;
    };
    const Frame blended = draw(false);
    const Frame opaque = draw(true);
    renderer.setOpaqueDrawsUnblended(true);
    renderer.setPixelCountingEnabled(false);
    renderer.setOcclusionEnabled(true);
    ASSERT_EQ(blended.image.width(), kSize);
    EXPECT_TRUE(blended.image.pixels() == opaque.image.pixels()) << "the frames differ";
    const double screen = double(kSize) * kSize;
    EXPECT_NEAR(blended.stats.screensCovered, opaque.stats.screensCovered, 1e-9);
    // Less the backdrop, the first panel's centre (92 x 72 points) and the inner crop (30 x 30).
    EXPECT_NEAR(blended.stats.screensBlended - opaque.stats.screensBlended, (screen + 92.0 * 72 + 900) / screen,
                1e-6);
}
