// The packaged art drawn by the engine on the GL backend: cells show the palette's colours, nine-slice
// buttons keep transparent rounded corners and their lip at the sizes the screens use, and the atlas
// padding keeps scaled sprites from bleeding.
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/model/Palette.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/SavedSearchPaths.h"

#include <gtest/gtest.h>

#include <string>

using namespace eng;
using testsupport::nearColor;
using testsupport::OffscreenGL;

namespace {

class PackagedArtRender : public testing::Test {
protected:
    void SetUp() override {
        app_ = OffscreenGL::open(256, 256);
        ASSERT_TRUE(app_);
        searchPaths_.use();
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        root_ = Node::create();
    }
    void TearDown() override {
        root_ = nullptr;
        SpriteFrameCache::getInstance().removeSpriteFramesFromFile("res/v2.plist");
        AutoreleasePool::main().drain();
    }

    Image render() { return OffscreenGL::render(*app_, *root_); }

    Sprite* place(const std::string& frame, float x, float y, float scale = 1.f) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_TRUE(sprite) << frame;
        if (!sprite)
            return nullptr;
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        root_->addChild(sprite);
        return sprite;
    }

    Application* app_ = nullptr;
    RefPtr<Node> root_;
    testsupport::SavedSearchPaths searchPaths_;
};

std::string describe(Color4B c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
}

} // namespace

TEST_F(PackagedArtRender, EveryCellShowsItsPaletteColourAtItsCentreAndItsGreyIsNeutral) {
    for (const char* set : {"color", "gray"}) {
        SCOPED_TRACE(set);
        root_->removeAllChildren();
        for (int c = 0; c <= 20; ++c)
            place(std::string(set) + "/c_" + std::to_string(c) + ".png", 2 + (c % 6) * 42.f,
                  2 + (c / 6) * 42.f);
        Image frame = render();
        for (int c = 0; c <= 20; ++c) {
            int x = 2 + (c % 6) * 42 + 21, y = 2 + (c / 6) * 42 + 21;
            Color4B colour = OffscreenGL::pixelAt(frame, x, y);
            if (std::string(set) == "color") {
                Color4B expected = game::argb(game::getDrawColorArgb(c));
                EXPECT_TRUE(nearColor(colour, expected, 2)) << c << ": " << describe(colour);
            } else {
                EXPECT_TRUE(colour.r == colour.g && colour.g == colour.b) << c << ": " << describe(colour);
                EXPECT_GT(colour.r, 100) << c << " is lightened";
            }
            // The bevel: lighter along the top edge, darker along the bottom edge.
            Color4B top = OffscreenGL::pixelAt(frame, x, y + 19),
                    bottom = OffscreenGL::pixelAt(frame, x, y - 19);
            EXPECT_GE(top.r + top.g + top.b, colour.r + colour.g + colour.b) << c;
            EXPECT_LE(bottom.r + bottom.g + bottom.b, colour.r + colour.g + colour.b) << c;
        }
    }
}

TEST_F(PackagedArtRender, ButtonsKeepRoundCornersAndTheirLipAtScreenSizes) {
    const Color4B face = Color4B::fromArgb(0xFF30AAFF);
    for (Size size : {Size(510, 106), Size(266, 88), Size(604, 106)}) {
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        root_->removeAllChildren();
        Scale9Sprite* button = Scale9Sprite::createWithSpriteFrameName("btn/bg_blue.png", Rect(30, 30, 4, 4));
        ASSERT_TRUE(button);
        button->setPreferredSize(size);
        button->setAnchorPoint({0, 0});
        button->setPosition(4, 40);
        // Drawn at 0.4 to fit the test window; the caps are laid out for the full size.
        button->setScale(0.4f);
        root_->addChild(button);
        Image frame = render();
        int x0 = 4, y0 = 40, x1 = 4 + int(size.width * 0.4f) - 1, y1 = 40 + int(size.height * 0.4f) - 1;
        int midX = (x0 + x1) / 2, midY = (y0 + y1) / 2;
        EXPECT_TRUE(nearColor(OffscreenGL::pixelAt(frame, midX, midY), face, 3))
            << describe(OffscreenGL::pixelAt(frame, midX, midY));
        EXPECT_TRUE(nearColor(OffscreenGL::pixelAt(frame, x0 + 16, midY), face, 3)) << "left of centre";
        // The darker lip along the bottom edge, in the same hue.
        Color4B lip = OffscreenGL::pixelAt(frame, midX, y0 + 1);
        EXPECT_LT(lip.b, face.b - 30) << describe(lip);
        EXPECT_GT(lip.b, lip.r) << describe(lip);
        // Rounded corners: the outermost corner pixels show the background.
        for (auto [x, y] : {std::pair{x0 + 1, y0 + 1}, {x1 - 1, y0 + 1}, {x0 + 1, y1 - 1}, {x1 - 1, y1 - 1}})
            EXPECT_TRUE(nearColor(OffscreenGL::pixelAt(frame, x, y), Color4B(0, 0, 0, 255), 3))
                << x << "," << y << ": " << describe(OffscreenGL::pixelAt(frame, x, y));
    }
}

TEST_F(PackagedArtRender, ScaledCellsDoNotBleedAtTheirEdges) {
    // Enlarged three times with linear filtering, a cell's outermost pixels still come from its own edge.
    place("color/c_10.png", 100, 100, 3.f);
    Image frame = render();
    for (auto [x, y] : {std::pair{100, 163}, {225, 163}, {163, 100}, {163, 225}}) {
        Color4B edge = OffscreenGL::pixelAt(frame, x, y);
        EXPECT_GT(edge.r, 150) << x << "," << y << ": " << describe(edge);
    }
}
