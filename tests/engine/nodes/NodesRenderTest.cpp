/*
 * Draws small scenes into an offscreen 200 x 200 frame and compares single pixels with colours
 * worked out by hand. Each test hangs its nodes under the fixture's root, calls render() and reads
 * the frame back, with y counted upwards from the bottom, while image data is filled from the top
 * row down. The fixture opens the application and root before a test, then drops the root and
 * drains the autorelease pool after it. Tests that need several scenes empty the root in between,
 * so that earlier nodes cannot colour a later frame.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/ImageWriter.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::nearColor;
using testsupport::OffscreenGL;

namespace {

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

class NodesRender : public testing::Test {
protected:
    void SetUp() override {
        app_ = OffscreenGL::open(200, 200);
        // A fatal failure here makes gtest skip the test body, so the tests can use app_ and root_
        // without checking them. TearDown still runs, and copes with an empty root_.
        ASSERT_TRUE(app_);
        root_ = Node::create();
    }
    void TearDown() override {
        // The fixture's own reference goes before the pool is drained, so the drain does not meet
        // a tree that is still held from here.
        root_ = nullptr;
        AutoreleasePool::main().drain();
    }

    Image render() { return OffscreenGL::render(*app_, *root_); }

    // Four bytes per pixel in RGBA order, repeated w * h times: 4 x 4 gives 64 bytes.
    static Texture* solidTexture(int w, int h, Color4B color) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
        return Texture::create(Image(w, h, pixels));
    }

    Application* app_ = nullptr;
    RefPtr<Node> root_;
};

// Allows each channel to be off by about 6, for rounding in blending. A colour argument has to be
// written as Color4B(...) and not as a bare {...}, because the preprocessor would split the braces
// at their commas. x and y are evaluated more than once, so pass nothing with side effects. The
// int casts make the channels print as numbers instead of characters.
#define EXPECT_PIXEL(frame, x, y, color)                                                                     \
    do {                                                                                                     \
        Color4B actual_ = OffscreenGL::pixelAt(frame, x, y);                                                 \
        EXPECT_TRUE(nearColor(actual_, color, 6))                                                            \
            << "at (" << (x) << ", " << (y) << "): " << int(actual_.r) << "," << int(actual_.g) << ","       \
            << int(actual_.b) << "," << int(actual_.a);                                                      \
    } while (0)

} // namespace

TEST_F(NodesRender, SpriteColourAtItsCentreWithTintGreyFlipAndOpacity) {
    // Left half red, right half blue.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 8 * 8; ++i) {
        // i % 8 is the column, so the halves differ from left to right, which is what makes a
        // horizontal flip visible.
        Color4B c = (i % 8) < 4 ? kRed : kBlue;
        pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    }
    Texture* texture = Texture::create(Image(8, 8, pixels), PixelFormat::kRGBA8888, TextureFilter::kNearest);
    Sprite* plain = Sprite::createWithTexture(texture);
    // 8 texels x 5 is 40 points, so the sprite covers x 10 to 50 around its centre at 30, with the
    // seam at 30. The probes at 20 and 40 lie in the middle of each half.
    plain->setScale(5.f);
    plain->setPosition(30, 30);
    Sprite* flipped = Sprite::createWithTexture(texture);
    flipped->setScale(5.f);
    flipped->setFlippedX(true);
    flipped->setPosition(100, 30);
    Sprite* grey = Sprite::createWithTexture(texture);
    grey->setScale(5.f);
    grey->setGrey(true);
    grey->setPosition(170, 30);
    Sprite* tinted = Sprite::createWithTexture(texture);
    tinted->setScale(5.f);
    tinted->setTint(Color3B(0, 255, 0));
    tinted->setPosition(30, 100);
    // Also 40 points wide, 4 x 10, but white, so that the opacity can be read directly from the
    // result.
    Sprite* half = Sprite::createWithTexture(solidTexture(4, 4, kWhite));
    half->setScale(10.f);
    half->setOpacity(128);
    half->setPosition(100, 100);
    for (Node* n : {(Node*)plain, (Node*)flipped, (Node*)grey, (Node*)tinted, (Node*)half})
        root_->addChild(n);
    Image frame = render();
    EXPECT_PIXEL(frame, 20, 30, kRed);
    EXPECT_PIXEL(frame, 40, 30, kBlue);
    EXPECT_PIXEL(frame, 90, 30, kBlue);
    EXPECT_PIXEL(frame, 110, 30, kRed);
    EXPECT_PIXEL(frame, 160, 30, Color4B(76, 76, 76, 255)); // luminance of red
    // The texture holds no green, so multiplying by the tint would give black here. Full green
    // means the tint replaces the colour.
    EXPECT_PIXEL(frame, 30, 100, kGreen);
    // White at opacity 128 over the black background: 255 x 128 / 255 = 128 per channel, while the
    // frame itself stays opaque.
    EXPECT_PIXEL(frame, 100, 100, Color4B(128, 128, 128, 255));
    EXPECT_PIXEL(frame, 100, 130, kBlack); // outside everything
}

TEST_F(NodesRender, NineSliceKeepsItsCornersAtEverySize) {
    // 12 x 12: 4-pixel corners red (top left), green (top right), blue (bottom left), white (bottom right),
    // edges and centre grey.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            Color4B c(128, 128, 128, 255);
            if (x < 4 && y < 4)
                c = kRed;
            else if (x >= 8 && y < 4)
                c = kGreen;
            else if (x < 4 && y >= 8)
                c = kBlue;
            else if (x >= 8 && y >= 8)
                c = kWhite;
            pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
        }
    // Nearest filtering keeps the corner colours from mixing with the grey when the slices are
    // stretched.
    Texture* texture =
        Texture::create(Image(12, 12, pixels), PixelFormat::kRGBA8888, TextureFilter::kNearest);
    // The source size itself, then wider, taller and both. The largest reaches 20 + 150 = 170,
    // still inside the frame.
    for (Size size : {Size(12, 12), Size(60, 20), Size(30, 90), Size(150, 150)}) {
        // The panel of the previous size must go first, or its pixels would show around a smaller
        // one.
        root_->removeAllChildren();
        Scale9Sprite* nine =
            Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(texture), Rect(4, 4, 4, 4));
        nine->setPreferredSize(size);
        // With the anchor at the lower left corner, the position below is that of the panel's
        // first pixel.
        nine->setAnchorPoint({0, 0});
        nine->setPosition(20, 20);
        root_->addChild(nine);
        Image frame = render();
        // First and last covered pixels: for 60 x 20 they are x 20 to 79 and y 20 to 39. y1 is the
        // top row, so the image's top corners are looked for there.
        int x0 = 20, y0 = 20, x1 = 20 + int(size.width) - 1, y1 = 20 + int(size.height) - 1;
        // Each corner stays 4 x 4 points of its own colour.
        EXPECT_PIXEL(frame, x0 + 1, y1 - 1, kRed);
        // The innermost pixel of the 4 x 4 corner, so this fails if the corner has shrunk. The
        // grey probe at x0 + 5 fails if it has grown.
        EXPECT_PIXEL(frame, x0 + 3, y1 - 3, kRed);
        EXPECT_PIXEL(frame, x1 - 1, y1 - 1, kGreen);
        EXPECT_PIXEL(frame, x0 + 1, y0 + 1, kBlue);
        EXPECT_PIXEL(frame, x1 - 1, y0 + 1, kWhite);
        if (size.width > 12) {
            EXPECT_PIXEL(frame, x0 + 5, y1 - 1, Color4B(128, 128, 128, 255));
        }
        EXPECT_PIXEL(frame, x1 + 2, y1 + 2, kBlack);
    }
}

TEST_F(NodesRender, GradientRunsAlongItsDirection) {
    // y points up, so (0, -1) runs downwards and the first colour is at the top.
    LayerGradient* down = LayerGradient::create(kRed, kBlue, {0.f, -1.f}, Size(100, 200));
    LayerGradient* diagonal = LayerGradient::create(kRed, kBlue, {0.5f, -0.5f}, Size(100, 200));
    diagonal->setPosition(100, 0);
    root_->addChild(down);
    root_->addChild(diagonal);
    Image frame = render();
    // Top red, bottom blue.
    Color4B top = OffscreenGL::pixelAt(frame, 50, 197), bottom = OffscreenGL::pixelAt(frame, 50, 2);
    EXPECT_TRUE(top.r > 240 && top.b < 15) << int(top.r) << "," << int(top.b);
    EXPECT_TRUE(bottom.r < 15 && bottom.b > 240) << int(bottom.r) << "," << int(bottom.b);
    // Halfway down the 200-point layer, red has dropped to half of 255.
    Color4B middle = OffscreenGL::pixelAt(frame, 50, 100);
    EXPECT_NEAR(middle.r, 128, 8);
    // Upper left red, lower right blue, the other two corners halfway.
    Color4B ul = OffscreenGL::pixelAt(frame, 101, 198), lr = OffscreenGL::pixelAt(frame, 198, 1);
    Color4B ur = OffscreenGL::pixelAt(frame, 198, 198);
    EXPECT_GT(ul.r, 240);
    EXPECT_GT(lr.b, 240);
    // On this 100 x 200 layer a plain projection onto (0.5, -0.5) would put the upper right corner
    // at 100 / 300, a third of the way. Halfway means that the direction is taken relative to the
    // layer's sides.
    EXPECT_NEAR(ur.r, 128, 10);
}

TEST_F(NodesRender, ClippingWithAlphaThresholdInvertedAndNested) {
    // A 20 x 20 stencil texture: opaque left half, 25 % alpha right half.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            pixels.insert(pixels.end(), {255, 255, 255, uint8_t(x < 10 ? 255 : 64)});
    Texture* mask = Texture::create(Image(20, 20, pixels), PixelFormat::kRGBA8888, TextureFilter::kNearest);
    // Builds one clip with a 40 x 40 red layer under a stencil that covers it exactly: 20 texels x
    // 2, centred at (20, 20). In the clip's own coordinates x 0 to 20 is opaque and 20 to 40 has
    // alpha 64 / 255, about 0.25. The callers place the clips 50 points apart, so they never
    // overlap.
    auto clipped = [&](float threshold, bool inverted, Vec2 at) {
        Sprite* stencil = Sprite::createWithTexture(mask);
        stencil->setScale(2.f);
        stencil->setPosition(20, 20);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->setInverted(inverted);
        clip->setPosition(at);
        clip->addChild(LayerColor::create(kRed, 40, 40));
        root_->addChild(clip);
    };
    clipped(0.5f, false, {0, 0});  // only the opaque half
    // A threshold of 1 switches the alpha test off instead of asking for full opacity: the
    // quarter-alpha half, probed at x 80, shows red as well.
    clipped(1.f, false, {50, 0});  // every drawn pixel
    clipped(0.5f, true, {100, 0}); // everything but the opaque half
    Image frame = render();
    EXPECT_PIXEL(frame, 10, 20, kRed);
    EXPECT_PIXEL(frame, 30, 20, kBlack);
    EXPECT_PIXEL(frame, 60, 20, kRed);
    EXPECT_PIXEL(frame, 80, 20, kRed);
    EXPECT_PIXEL(frame, 110, 20, kBlack);
    EXPECT_PIXEL(frame, 130, 20, kRed);

    // Nested: a 100 x 100 square clip holding a circle clip: red shows only inside both.
    root_->removeAllChildren();
    DrawNode* square = DrawNode::create();
    square->drawSolidRect({0, 0}, {100, 100}, Color4F(1, 1, 1, 1));
    ClippingNode* outer = ClippingNode::create(square);
    DrawNode* circle = DrawNode::create();
    // The probes at (80, 80) and (120, 120) are both about 28 points from this centre, well inside
    // the radius of 50. Only the square's edge at 100 tells them apart.
    circle->drawSolidCircle({100, 100}, 50, 0, 64, Color4F(1, 1, 1, 1));
    ClippingNode* inner = ClippingNode::create(circle);
    inner->addChild(LayerColor::create(kRed, 200, 200));
    outer->addChild(inner);
    outer->addChild(LayerColor::create(Color4B(0, 0, 255, 80), 20, 20)); // still clipped by the outer
    root_->addChild(outer);
    root_->addChild(LayerColor::create(kGreen, 10, 10)); // after both clips: unclipped
    // back() is the green layer added just above. Its place at 180 to 190 is outside both
    // stencils, so it shows only if clipping has ended with the outer node.
    root_->getChildren().back()->setPosition(180, 180);
    frame = render();
    EXPECT_PIXEL(frame, 80, 80, kRed);     // inside both
    EXPECT_PIXEL(frame, 120, 120, kBlack); // inside the circle, outside the square
    EXPECT_PIXEL(frame, 10, 90, kBlack);   // inside the square, outside the circle
    EXPECT_PIXEL(frame, 185, 185, kGreen);
}

TEST_F(NodesRender, DrawNodeFillsAndBorders) {
    DrawNode* node = DrawNode::create();
    Vec2 square[4] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    // Drawn first, so its fill takes the first vertices of the node: two triangles, six vertices,
    // which the recolouring further down relies on. Insert no shape ahead of it.
    node->drawPolygon(square, 4, Color4F(1, 0, 0, 1), 4.f, Color4F(0, 0, 1, 1));
    node->drawSegment({100, 20}, {180, 20}, 5.f, Color4F(0, 1, 0, 1));
    node->drawDot({140, 140}, 10.f, Color4F(1, 1, 1, 1));
    node->drawSolidRect({100, 100}, {110, 110}, Color4F(0, 1, 0, 0.5f));
    root_->addChild(node);
    Image frame = render();
    EXPECT_PIXEL(frame, 50, 50, kRed);
    EXPECT_PIXEL(frame, 20, 50, kBlue); // on the left edge
    EXPECT_PIXEL(frame, 50, 81, kBlue); // just outside the top edge: the border is centred on it
    EXPECT_PIXEL(frame, 50, 85, kBlack);
    EXPECT_PIXEL(frame, 140, 22, kGreen);
    // Together with the probe at y 22 this brackets the upper side of the segment, which runs
    // along y 20.
    EXPECT_PIXEL(frame, 140, 27, kBlack);
    EXPECT_PIXEL(frame, 140, 140, kWhite);
    // Green at alpha 0.5 over black gives 0.5 x 255, about 128.
    EXPECT_PIXEL(frame, 105, 105, Color4B(0, 128, 0, 255));
    // Recolouring in place keeps the geometry.
    node->setVertexColor(0, 6, Color4F(1, 1, 0, 1));
    frame = render();
    EXPECT_PIXEL(frame, 50, 50, Color4B(255, 255, 0, 255));
}

TEST_F(NodesRender, LabelPixelsStayInsideItsMeasuredBox) {
    Label* label = Label::createWithSystemFont("Tessaly", "bold", 36);
    ASSERT_TRUE(label);
    label->setTextColor(Color4B(255, 255, 0, 255));
    label->setPosition(100, 100);
    root_->addChild(label);
    Image frame = render();
    Size size = label->getContentSize();
    // The label is centred on its position, so half the measured size lies on each side of 100.
    int left = int(100 - size.width / 2), right = int(100 + size.width / 2);
    int bottom = int(100 - size.height / 2), top = int(100 + size.height / 2);
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            Color4B c = OffscreenGL::pixelAt(frame, x, y);
            // The text is yellow, so red and green both count. The limit of 100 passes over the
            // faintest antialiased pixels.
            bool ink = c.r > 100 && c.g > 100;
            // One pixel of slack on each side, as the box edges were cut down to whole numbers.
            bool within = x >= left - 1 && x <= right + 1 && y >= bottom - 1 && y <= top + 1;
            (within ? inside : outside) += ink;
        }
    // Without a minimum of ink, a label that draws nothing would pass the check for stray pixels.
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
}

TEST_F(NodesRender, RenderTextureSavesAndReloadsTheSamePixels) {
    testsupport::TempDir dir;
    RenderTexture* target = RenderTexture::create(64, 32);
    ASSERT_TRUE(target);
    // Held by a RefPtr because this node never joins root_.
    RefPtr<Node> picture = Node::create();
    picture->addChild(LayerColor::create(kRed, 32, 32));
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 128), 32, 32);
    blue->setPosition(32, 0);
    picture->addChild(blue);
    // Cleared to transparent, so the blue layer's alpha of 128 survives in the target instead of
    // merging with an opaque background.
    target->beginWithClear(Color4F(0, 0, 0, 0));
    target->renderNode(picture.get());
    target->end();

    Image direct;
    ASSERT_TRUE(target->newImage(direct));
    // pixelRgba packs red into the highest byte and alpha into the lowest, so 0xFF0000FF is opaque
    // red.
    EXPECT_EQ(direct.pixelRgba(10, 10), 0xFF0000FFu);
    EXPECT_EQ(direct.pixelRgba(40, 10) & 0xFF, 128u); // translucent stays translucent

    std::string png = (dir.path() / "shot.png").string(), jpg = (dir.path() / "shot.jpg").string();
    int done = 0;
    bool allOk = true;
    // Captures local variables by reference, so both completions have to run before the test
    // returns.
    auto callback = [&](bool ok, const std::string&) { ++done, allOk = allOk && ok; };
    target->saveToFile(png, Image::Format::kPNG, callback);
    target->saveToFile(jpg, Image::Format::kJPEG, callback);
    // Waits for the files to be written, which only queues the completions. They run in the drain
    // below, so done is still 0 in between.
    ImageWriter::getInstance().waitUntilIdle();
    EXPECT_EQ(done, 0) << "completions run on the main thread";
    MainThreadQueue::shared().drain();
    ASSERT_EQ(done, 2);
    EXPECT_TRUE(allOk);

    Texture* reloaded = TextureCache::getInstance().addImage(png);
    ASSERT_TRUE(reloaded);
    Sprite* sprite = Sprite::createWithTexture(reloaded);
    // Anchored at the origin, the 64 x 32 picture has the same coordinates in the frame as in the
    // target.
    sprite->setAnchorPoint({0, 0});
    root_->addChild(sprite);
    Image frame = render();
    EXPECT_PIXEL(frame, 10, 10, kRed);
    EXPECT_PIXEL(frame, 40, 10, Color4B(0, 0, 128, 255)); // half blue over the black clear
    // The JPEG has no alpha: the translucent blue is composed over black.
    Image jpeg;
    auto read = FileUtils::getInstance().readBytes(jpg);
    ASSERT_TRUE(read);
    ASSERT_TRUE(jpeg.decode(read->data(), read->size()));
    EXPECT_FALSE(jpeg.hasAlpha());
    // Shifting by 8 picks the blue byte. The wider tolerance of 12 allows for JPEG's lossy
    // compression.
    EXPECT_NEAR(int(jpeg.pixelRgba(40, 10) >> 8 & 0xFF), 128, 12);
}

TEST_F(NodesRender, ParticlesEmitAndDraw) {
    ParticleSystem::Config config;
    config.maxParticles = 50;
    config.life = 2.f;
    // Emission is centred straight up and spreads 30 degrees to each side.
    config.angle = 90.f;
    config.angleVariance = 30.f;
    config.speed = 40.f;
    config.startSize = 8.f;
    config.startColor = Color4F(1, 1, 1, 1);
    config.endColor = Color4F(1, 1, 1, 1);
    config.blend = {blend::kSrcAlpha, blend::kOneMinusSrcAlpha};
    ParticleSystem* system = ParticleSystem::createWithConfig(config, solidTexture(8, 8, kWhite));
    ASSERT_TRUE(system);
    system->setPosition(100, 50);
    root_->addChild(system);
    // Rendered before any update, when nothing has been emitted yet.
    Image before = render();
    EXPECT_PIXEL(before, 100, 50, kBlack);
    // One second in 60 steps. At 50 particles / 2 s of life, 25 are emitted per second, hence the
    // lower bound of 20. At speed 40 they rise about 40 points from y 50, inside the rows scanned
    // below.
    for (int i = 0; i < 60; ++i)
        system->update(1.f / 60.f);
    EXPECT_GT(system->getParticleCount(), 20u);
    Image frame = render();
    int lit = 0;
    for (int y = 50; y < 120; ++y)
        for (int x = 40; x < 160; ++x)
            lit += OffscreenGL::pixelAt(frame, x, y).r > 200;
    EXPECT_GT(lit, 200);
    EXPECT_PIXEL(frame, 100, 20, kBlack); // they fly upwards
}
