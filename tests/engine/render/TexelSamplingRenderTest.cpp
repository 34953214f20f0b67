// Quads drawn texel for pixel sample nearest: the same bytes as their texture's linear filtering, placed
// every way a sprite can be (whole and half pixels, scaled, turned, mirrored, from a sheet's turned frame,
// nine-slices, labels, a render target drawn back, a scaled viewport), and nearest only where exact.
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 256;
const char* const kRegular = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

// A picture whose every texel differs from its neighbours, some of them see-through (premultiplied), so
// that any mixing of neighbours by the filter shows in the bytes.
Texture* noisyPicture(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            const uint8_t a = (x + y) % 5 == 0 ? uint8_t(90 + h % 100) : 255;
            rgba.insert(rgba.end(), {uint8_t(a * ((h >> 3) & 255) / 255), uint8_t(a * ((h >> 11) & 255) / 255),
                                     uint8_t(a * ((h >> 19) & 255) / 255), a});
        }
    return Texture::create(Image(width, height, std::move(rgba)), PixelFormat::kRGBA8888, TextureFilter::kLinear);
}

// Puts the backend back to sampling nearest where exact, whatever a test did.
struct NearestRestored {
    Renderer& renderer;
    ~NearestRestored() { renderer.backend().setNearestWhereTexelExact(true); }
};

struct Drawn {
    Image image;
    FrameStats stats;
};

// Draws `root` (after a magenta frame) with and without nearest sampling where exact.
std::pair<Drawn, Drawn> drawBothWays(Application& app, Node& root) {
    Renderer& renderer = app.renderer();
    auto draw = [&](bool nearest) {
        renderer.backend().setNearestWhereTexelExact(nearest);
        renderer.setClearColor({1.f, 0.f, 1.f, 1.f});
        renderer.beginFrame();
        renderer.endFrame();
        renderer.setClearColor({0.f, 0.f, 0.f, 1.f});
        Drawn drawn{OffscreenGL::render(app, root), renderer.lastFrameStats()};
        return drawn;
    };
    Drawn own = draw(false);
    Drawn nearest = draw(true);
    return {std::move(own), std::move(nearest)};
}

struct Placement {
    const char* name;
    // Adds the node(s) to draw to `root`, drawn from `sheet` (a 40 x 30 picture whose frame (3, 2, 16, 12)
    // is the one placed, its neighbours in the sheet showing any bleeding).
    std::function<void(Node& root, Texture* sheet)> build;
    double exactPixels; // drawn nearest; -1: some, however many
};

Sprite* framed(Node& root, Texture* sheet, Rect rect, bool rotated = false) {
    Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, rect, rotated));
    s->setAnchorPoint({0.f, 0.f});
    root.addChild(s);
    return s;
}

const Rect kFrame(3, 2, 16, 12);

// The sheet's frame at `at`, scaled and turned about its lower left corner.
Sprite* placed(Node& root, Texture* sheet, Vec2 at, float scale = 1.f, float rotation = 0.f) {
    Sprite* s = framed(root, sheet, kFrame);
    s->setPosition(at.x, at.y);
    s->setScale(scale);
    s->setRotation(rotation);
    return s;
}

const Placement kPlacements[] = {
    {"whole pixels", [](Node& r, Texture* t) { placed(r, t, {10, 20}); }, 192},
    {"half a pixel across", [](Node& r, Texture* t) { placed(r, t, {10.5f, 20}); }, 0},
    {"half a pixel both ways", [](Node& r, Texture* t) { placed(r, t, {30.5f, 40.5f}); }, 0},
    {"a thousandth off", [](Node& r, Texture* t) { placed(r, t, {10.0005f, 19.9995f}); }, 192},
    {"centred, even size", // 16 x 12 about its middle: corners on whole pixels
     [](Node& r, Texture* t) { placed(r, t, {100, 100})->setAnchorPoint({0.5f, 0.5f}); }, 192},
    {"centred, odd size", // 15 x 11 about its middle: corners on half pixels
     [](Node& r, Texture* t) {
         Sprite* s = framed(r, t, Rect(3, 2, 15, 11));
         s->setAnchorPoint({0.5f, 0.5f});
         s->setPosition(100, 100);
     },
     0},
    {"scaled up", [](Node& r, Texture* t) { placed(r, t, {10, 20}, 2.f); }, 0},
    {"scaled down", [](Node& r, Texture* t) { placed(r, t, {10, 20}, 0.5f); }, 0},
    {"a quarter turn", [](Node& r, Texture* t) { placed(r, t, {60, 60}, 1.f, 90.f); }, 192},
    {"a half turn", [](Node& r, Texture* t) { placed(r, t, {60, 60}, 1.f, 180.f); }, 192},
    {"turned 30 degrees", [](Node& r, Texture* t) { placed(r, t, {60, 60}, 1.f, 30.f); }, 0},
    {"mirrored", [](Node& r, Texture* t) { placed(r, t, {60, 60})->setFlippedX(true); }, 192},
    {"faded and tinted",
     [](Node& r, Texture* t) {
         Sprite* s = framed(r, t, kFrame);
         s->setPosition(70, 90);
         s->setOpacity(150);
         s->setColor(Color3B(200, 120, 255));
     },
     192},
    {"a turned frame of the sheet",
     [](Node& r, Texture* t) { framed(r, t, Rect(22, 4, 12, 16), true)->setPosition(40, 30); }, 192},
    {"a nine-slice at its frame's size",
     [](Node& r, Texture* t) {
         Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(t, kFrame), Rect(4, 3, 8, 6));
         s->setAnchorPoint({0.f, 0.f});
         s->setPosition(20, 150);
         r.addChild(s);
     },
     192},
    {"a nine-slice stretched",
     [](Node& r, Texture* t) {
         Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(t, kFrame), Rect(4, 3, 8, 6));
         s->setAnchorPoint({0.f, 0.f});
         s->setPreferredSize({90, 70});
         s->setPosition(20, 150);
         r.addChild(s);
     },
     -2}, // its corners are exact, too small for a draw call of their own: none nearest
    {"labels",
     [](Node& r, Texture*) {
         Label* whole = Label::createWithTTF("Whole pixels", kRegular, 24, Size(0, 0));
         whole->setAnchorPoint({0.f, 0.f});
         whole->setPosition(10, 200);
         whole->setTextColor(Color4B(250, 240, 120, 255));
         r.addChild(whole);
         Label* centred = Label::createWithTTF("Centred", kRegular, 21, Size(0, 0));
         centred->setPosition(128.5f, 120.25f);
         r.addChild(centred);
     },
     -1},
};

} // namespace

TEST(TexelSamplingGL, NearestWhereExactGivesTheSameBytesAsTheTexturesFilter) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    NearestRestored restore{renderer};
    Texture* sheet = noisyPicture(40, 30);
    ASSERT_EQ(sheet->filter(), TextureFilter::kLinear);
    for (const Placement& placement : kPlacements) {
        SCOPED_TRACE(placement.name);
        RefPtr<Node> root(Node::create());
        root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
        placement.build(*root, sheet);
        auto [own, nearest] = drawBothWays(*app, *root);
        ASSERT_EQ(own.image.width(), kSize);
        EXPECT_TRUE(own.image.pixels() == nearest.image.pixels()) << "the frames differ";
        EXPECT_EQ(own.stats.screensNearest, 0.0);
        const double pixels = nearest.stats.screensNearest * kSize * kSize;
        if (placement.exactPixels >= 0)
            EXPECT_NEAR(pixels, placement.exactPixels, 1e-6);
        else if (placement.exactPixels == -1)
            EXPECT_GT(pixels, 0.0);
        else
            EXPECT_EQ(pixels, 0.0);
        EXPECT_EQ(own.stats.drawCalls, nearest.stats.drawCalls);
    }
}

// A picture drawn into a render texture and the render texture drawn back at one pixel per point: both
// draws exact, the same bytes.
TEST(TexelSamplingGL, ARenderTargetDrawnBackIsExact) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    NearestRestored restore{renderer};
    Texture* picture = noisyPicture(48, 40);
    std::vector<Image> frames;
    std::vector<double> nearestPixels;
    for (bool nearest : {false, true}) {
        renderer.backend().setNearestWhereTexelExact(nearest);
        RefPtr<Node> root(Node::create());
        root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
        RenderTexture* target = RenderTexture::create(64, 48);
        ASSERT_TRUE(target);
        RefPtr<Sprite> inside(Sprite::createWithTexture(picture));
        inside->setAnchorPoint({0.f, 0.f});
        inside->setPosition(8, 4);
        target->beginWithClear({0.2f, 0.9f, 0.3f, 1.f});
        target->renderNode(inside.get());
        target->end();
        target->setPosition(100, 120);
        root->addChild(target);
        frames.push_back(OffscreenGL::render(*app, *root));
        nearestPixels.push_back(renderer.lastFrameStats().screensNearest * kSize * kSize);
    }
    EXPECT_TRUE(frames[0].pixels() == frames[1].pixels()) << "the frames differ";
    EXPECT_EQ(nearestPixels[0], 0.0);
    EXPECT_NEAR(nearestPixels[1], 64.0 * 48.0, 1e-6); // the target drawn back (its inside ran apart)
}

// A viewport showing the design area at twice its size: a sprite at one texel per point is two pixels per
// texel (linear); one scaled to half a point per texel is exact again.
TEST(TexelSamplingGL, TheViewportsScaleCounts) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    NearestRestored restore{renderer};
    renderer.setSurface(kSize, kSize, Size(kSize / 2.f, kSize / 2.f));
    Texture* sheet = noisyPicture(40, 30);
    for (float scale : {1.f, 0.5f}) {
        SCOPED_TRACE(scale);
        RefPtr<Node> root(Node::create());
        root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize / 2, kSize / 2));
        Sprite* s = framed(*root, sheet, kFrame);
        s->setPosition(10.5f, 20); // whole pixels of the framebuffer
        s->setScale(scale);
        auto [own, nearest] = drawBothWays(*app, *root);
        EXPECT_TRUE(own.image.pixels() == nearest.image.pixels()) << "the frames differ";
        EXPECT_NEAR(nearest.stats.screensNearest * kSize * kSize, scale == 1.f ? 0.0 : 192.0, 1e-6);
    }
    renderer.setSurface(kSize, kSize, Size(kSize, kSize));
}

// Large exact sprites and off-grid ones of one texture in one batch: the batch is drawn in runs, the exact
// one nearest, at the cost of a draw call; small exact ones between off-grid ones stay in their run.
TEST(TexelSamplingGL, ABatchMixingExactAndOffGridQuadsIsCutIntoRuns) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    NearestRestored restore{renderer};
    Texture* big = noisyPicture(80, 80);
    RefPtr<Node> root(Node::create());
    root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
    auto add = [&](Rect rect, Vec2 at) {
        Sprite* s = framed(*root, big, rect);
        s->setPosition(at.x, at.y);
    };
    add(Rect(0, 0, 80, 80), {10, 10});      // exact, 6400 pixels
    add(Rect(0, 0, 30, 30), {120.5f, 10});  // off the grid
    add(Rect(10, 10, 20, 20), {160, 10});   // exact but small: stays with its neighbours
    add(Rect(0, 0, 30, 30), {190.5f, 10});  // off the grid
    auto [own, nearest] = drawBothWays(*app, *root);
    EXPECT_TRUE(own.image.pixels() == nearest.image.pixels()) << "the frames differ";
    EXPECT_NEAR(nearest.stats.screensNearest * kSize * kSize, 6400.0, 1e-6);
    EXPECT_EQ(nearest.stats.drawCalls, own.stats.drawCalls + 1);
}
