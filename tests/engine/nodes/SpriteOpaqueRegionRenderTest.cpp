// A sprite whose frame has a large opaque region draws that region without blending and only the rim
// around it blended: the same pixels as its whole quad, fewer of them blended, and what lies under the
// region left out by the occlusion pass.
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

constexpr int kSize = 256;
constexpr int kPicture = 96;
constexpr int kRim = 10; // the see-through border; the opaque rectangle is the rest

// A kPicture-square picture: a see-through rim whose alpha varies from pixel to pixel round an opaque
// middle, every pixel a different colour (premultiplied), so filtering across a cut would show.
Texture* picture(TextureFilter filter) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const bool inside = x >= kRim && x < kPicture - kRim && y >= kRim && y < kPicture - kRim;
            const uint8_t a = inside ? 255 : uint8_t(40 + (x * 7 + y * 13) % 180);
            rgba.insert(rgba.end(), {uint8_t(a * ((x * 5 + y) % 256) / 255), uint8_t(a * ((y * 3) % 256) / 255),
                                     uint8_t(a * ((x + y * 2) % 256) / 255), a});
        }
    return Texture::create(Image(kPicture, kPicture, std::move(rgba)), PixelFormat::kRGBA8888, filter);
}

struct Case {
    const char* name;
    Vec2 at;
    float scaleX, scaleY;
    float rotation;
    uint8_t opacity;
    bool flipX, flipY;
    bool trimmed;    // the picture sits off centre in a larger untrimmed box
    bool nearest;    // nearest filtering, enlarged as pixel art is
    bool split;      // expected to draw its region apart
};

const Case kCases[] = {
    {"at rest", {128, 128}, 1, 1, 0, 255, false, false, false, false, true},
    {"between pixels", {127.37f, 130.61f}, 1, 1, 0, 255, false, false, false, false, true},
    {"scaled unevenly", {120.5f, 126.25f}, 1.7f, 1.35f, 0, 255, false, false, false, false, true},
    {"shrunk", {128.2f, 128.7f}, 0.93f, 0.91f, 0, 255, false, false, false, false, true},
    {"flipped across", {128.5f, 127.5f}, 1.2f, 1, 0, 255, true, false, false, false, true},
    {"flipped up", {129.3f, 128}, 1, 1.1f, 0, 255, false, true, false, false, true},
    {"flipped both, mirrored", {128, 128.4f}, -1.05f, 1, 0, 255, true, true, false, false, true},
    {"trimmed frame", {126.75f, 129.1f}, 1.1f, 1.1f, 0, 255, false, false, true, false, true},
    {"trimmed and flipped", {126.75f, 129.1f}, 1, 1, 0, 255, true, false, true, false, true},
    {"pixel art enlarged", {128, 128}, 3, 3, 0, 255, false, false, false, true, true},
    {"pixel art, texel edges on pixel centres", {128.5f, 128}, 3, 3, 0, 255, false, false, false, true, false},
    {"pixel art enlarged unevenly", {128.5f, 128.25f}, 2.5f, 2.5f, 0, 255, false, false, false, true, false},
    {"faded", {128, 128}, 1, 1, 0, 200, false, false, false, false, false},
    {"turned", {128, 128}, 1, 1, 30, 255, false, false, false, false, false},
    {"a quarter turn", {128, 128}, 1, 1, 90, 255, false, false, false, false, false},
    {"too small to pay", {128, 128}, 0.6f, 0.6f, 0, 255, false, false, false, false, false},
};

Sprite* place(Node* root, SpriteFrame* frame, const Case& c) {
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(c.at.x, c.at.y);
    sprite->setScaleX(c.scaleX);
    sprite->setScaleY(c.scaleY);
    sprite->setRotation(c.rotation);
    sprite->setOpacity(c.opacity);
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    root->addChild(sprite);
    return sprite;
}

SpriteFrame* frameOf(Texture* texture, const Case& c, bool withRegion) {
    const Rect whole(0, 0, kPicture, kPicture);
    SpriteFrame* frame = c.trimmed ? SpriteFrame::create(texture, whole, false, {9, -5}, {130, 110})
                                   : SpriteFrame::create(texture, whole);
    if (withRegion)
        frame->setOpaqueRect(Rect(kRim, kRim, kPicture - 2 * kRim, kPicture - 2 * kRim));
    return frame;
}

} // namespace

TEST(SpriteOpaqueRegionGL, SamePixelsAsTheWholeQuadWithTheRegionUnblended) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);
    Texture* linear = picture(TextureFilter::kLinear);
    Texture* nearest = picture(TextureFilter::kNearest);
    // The region a pixel in from the see-through rim on each side: what linear filtering reads only
    // opaque pixels in.
    const double region = double(kPicture - 2 * kRim - 2) * (kPicture - 2 * kRim - 2);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool withRegion) {
            RefPtr<Node> root(Node::create());
            // A backdrop first, which the region may hide.
            root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
            place(root.get(), frameOf(c.nearest ? nearest : linear, c, withRegion), c);
            OffscreenGL::DrawnFrame frame = OffscreenGL::drawFrame(*app, *root, kSize, kSize);
            return std::make_pair(std::move(frame), renderer.lastOcclusion());
        };
        const auto [whole, wholeOcclusion] = draw(false);
        const auto [split, splitOcclusion] = draw(true);
        ASSERT_EQ(whole.pixels.size(), size_t(kSize) * kSize * 4);
        EXPECT_TRUE(whole.pixels == split.pixels) << "the frames differ";
        EXPECT_EQ(wholeOcclusion.cut + wholeOcclusion.dropped, 0);
        const double screen = double(kSize) * kSize;
        const double drawnRegion = region * std::abs(c.scaleX * c.scaleY);
        if (c.split) {
            // The region no longer blends, and the backdrop under it is cut around it.
            EXPECT_NEAR(whole.stats.screensBlended - split.stats.screensBlended, drawnRegion / screen, 1e-4);
            EXPECT_GT(splitOcclusion.cut, 0);
            EXPECT_LT(split.stats.screensCovered, whole.stats.screensCovered - 0.8 * drawnRegion / screen);
        } else {
            EXPECT_DOUBLE_EQ(whole.stats.screensBlended, split.stats.screensBlended);
            EXPECT_DOUBLE_EQ(whole.stats.screensCovered, split.stats.screensCovered);
        }
    }
    renderer.setPixelCountingEnabled(false);
}

namespace {

constexpr int kPanel = 64;
constexpr float kPanelSize = 230.f;

// A kPanel-square panel picture: a four-pixel see-through rim (alpha varying) round an opaque body whose
// colour varies, so a stretched slice shows its filtering.
Texture* panelPicture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kPanel; ++y)
        for (int x = 0; x < kPanel; ++x) {
            const bool inside = x >= 4 && x < kPanel - 4 && y >= 4 && y < kPanel - 4;
            const uint8_t a = inside ? 255 : uint8_t(60 + (x * 11 + y * 5) % 150);
            rgba.insert(rgba.end(), {uint8_t(a * ((x * 4) % 256) / 255), uint8_t(a * ((y * 4) % 256) / 255),
                                     uint8_t(a * ((x + y) * 2 % 256) / 255), a});
        }
    return Texture::create(Image(kPanel, kPanel, std::move(rgba)), PixelFormat::kRGBA8888, TextureFilter::kLinear);
}

struct PanelCase {
    const char* name;
    Vec2 at;
    float scale;
    float rotation;
    bool flipX, flipY;
    bool cut; // the edge slices' opaque parts drawn apart
};

const PanelCase kPanels[] = {
    {"at rest", {128, 128}, 1, 0, false, false, true},
    {"between pixels", {128.37f, 127.61f}, 1, 0, false, false, true},
    {"flipped", {128.5f, 128.25f}, 1, 0, true, true, true},
    {"enlarged", {127.8f, 128.1f}, 1.08f, 0, false, false, true},
    {"turned", {128, 128}, 1, 20, false, false, false},
    {"too small to pay", {128, 128}, 0.7f, 0, false, false, false},
};

} // namespace

// The edge slices of a nine-slice whose centre lies inside the frame's opaque region reach into it too: the
// part of each that is large enough is drawn without blending, with the same pixels as the whole slice.
TEST(SpriteOpaqueRegionGL, NineSliceEdgesDrawTheirOpaquePartsUnblended) {
    Application* app = OffscreenGL::open(kSize, kSize);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    renderer.setPixelCountingEnabled(true);
    Texture* texture = panelPicture();
    for (const PanelCase& c : kPanels) {
        SCOPED_TRACE(c.name);
        auto draw = [&](bool withRegion) {
            SpriteFrame* frame = SpriteFrame::create(texture);
            if (withRegion)
                frame->setOpaqueRect(Rect(4, 4, kPanel - 8, kPanel - 8));
            RefPtr<Node> root(Node::create());
            root->addChild(LayerColor::create(Color4B(40, 60, 90, 255), kSize, kSize));
            Scale9Sprite* panel = Scale9Sprite::createWithSpriteFrame(frame, Rect(30, 30, 4, 4));
            panel->setPreferredSize({kPanelSize, kPanelSize});
            panel->setPosition(c.at.x, c.at.y);
            panel->setScale(c.scale);
            panel->setRotation(c.rotation);
            panel->setFlippedX(c.flipX);
            panel->setFlippedY(c.flipY);
            root->addChild(panel);
            OffscreenGL::DrawnFrame drawn = OffscreenGL::drawFrame(*app, *root, kSize, kSize);
            return drawn;
        };
        const OffscreenGL::DrawnFrame whole = draw(false);
        const OffscreenGL::DrawnFrame cut = draw(true);
        ASSERT_EQ(whole.pixels.size(), size_t(kSize) * kSize * 4);
        EXPECT_TRUE(whole.pixels == cut.pixels) << "the frames differ";
        const double screen = double(kSize) * kSize;
        // Inside the region (a pixel in from the opaque body): the centre, and the four edges' parts 25
        // pixels deep along the stretched (kPanelSize - 60) points.
        const double centre = (kPanelSize - 60.0) * (kPanelSize - 60.0);
        const double edges = 4 * 25.0 * (kPanelSize - 60.0);
        const double s2 = double(c.scale) * c.scale;
        const double less = whole.stats.screensBlended - cut.stats.screensBlended;
        if (c.cut) {
            EXPECT_NEAR(less, (centre + edges) * s2 / screen, 1e-4);
            EXPECT_LT(cut.stats.screensCovered, whole.stats.screensCovered - 0.9 * (centre + edges) * s2 / screen);
        } else if (c.rotation == 0) {
            EXPECT_NEAR(less, centre * s2 / screen, 1e-4); // the centre alone, as before
        }
    }
    renderer.setPixelCountingEnabled(false);
}
