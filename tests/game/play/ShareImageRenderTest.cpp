// The share image: a node drawn off screen and saved as a JPEG in the writable directory.
#include "game/play/ShareUtils.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

// Draws a plain red layer off screen, saves it through saveShareImage and reads the file back to
// check its path, format, size and colour. The GL context must be open before the drawing starts.
// The callback hands over the saved path, and nothing is read until it has run.
TEST(ShareImageRender, NodeIsSavedAsJpegUnderShare) {
    eng::HeadlessApp app;
    eng::Application* gl = OffscreenGL::open(256, 256);
    ASSERT_TRUE(gl);
    std::string saved;
    bool called = false;
    {
        eng::AutoreleasePool pool;
        eng::RefPtr<eng::Node> root(eng::Node::create());
        root->addChild(eng::LayerColor::create({230, 40, 40, 255}, 120, 80));
        saveShareImage(root.get(), {120.f, 80.5f}, [&](const std::string& path) {
            called = true;
            saved = path;
        });
    }
    // The callback may come later, so the loop pumps the app, giving up after 100 rounds rather
    // than hanging.
    for (int i = 0; i < 100 && !called; ++i) {
        app.runUntilIdle();
        app.tick();
    }
    ASSERT_TRUE(called);
    EXPECT_EQ(saved, app.writablePath() + "share/tessaly.jpg");
    std::vector<uint8_t> bytes =
        eng::FileUtils::getInstance().readBytes(saved).value_or(std::vector<uint8_t>{});
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8) << "a JPEG";
    eng::Image image;
    ASSERT_TRUE(image.decode(bytes.data(), bytes.size()));
    EXPECT_EQ(image.width(), 120);
    // The requested height of 80.5 comes out as 80.
    EXPECT_EQ(image.height(), 80) << "whole points";
    const uint32_t rgba = image.pixelRgba(60, 40);
    // Red is the top byte. JPEG is lossy, so 218 to 242 passes for 230.
    EXPECT_NEAR(int(rgba >> 24), 230, 12);
    EXPECT_NEAR(int((rgba >> 16) & 0xFF), 40, 12);
    eng::AutoreleasePool::main().drain();
}
