// The game's own screens drawn with and without the occlusion pass: byte for byte the same frame, with
// fewer pixels covered where large opaque panels lie over what was drawn before them.
#include "engine/render/Renderer.h"
#include "game/shell/ScreenDirectory.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ShellSceneFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kWidth = 750, kHeight = 1334;

struct Frame {
    std::vector<uint8_t> pixels;
    eng::FrameStats stats;
    eng::OcclusionResult occlusion;
};

class ScreensOcclusionRender : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        gl_ = OffscreenGL::open(kWidth, kHeight);
        ASSERT_TRUE(gl_);
        gl_->renderer().setPixelCountingEnabled(true);
    }
    void TearDown() override {
        if (gl_) {
            gl_->renderer().setPixelCountingEnabled(false);
            gl_->renderer().setOcclusionEnabled(true);
        }
        ShellSceneFixture::TearDown();
    }

    // One frame of `root` after a magenta one (a clear skipped where nothing covers would show).
    Frame draw(eng::Node& root, bool occlusion) {
        gl_->renderer().setOcclusionEnabled(occlusion);
        OffscreenGL::DrawnFrame drawn = OffscreenGL::drawFrame(*gl_, root, kWidth, kHeight, true);
        return {std::move(drawn.pixels), drawn.stats, gl_->renderer().lastOcclusion()};
    }

    eng::Application* gl_ = nullptr;
};

} // namespace

TEST_F(ScreensOcclusionRender, ScreensDrawTheSamePixelsWithThePass) {
    packageTwoSmallLevels(); // for a drawing's result screen over its board
    const struct {
        const char* name;
        // Large opaque panels over earlier drawing: the pass must find something. (The gallery's cards
        // show only the two levels given here, too few to say; the calendar's backdrop leaves out its
        // month cards itself.)
        bool hides;
    } screens[] = {{"home", false},   {"gallery", false}, {"daily", false},   {"editor", true},
                   {"shop", false},   {"checkin", false}, {"draft:2", false}};
    for (const auto& screen : screens) {
        ASSERT_TRUE(testsupport::openScreen(screen.name));
        app->runUntilIdle();
        app->advance(2.0); // thumbnails made and faded in
        app->runUntilIdle();
        app->advance(0.5);
        eng::Node* scene = app->runningScene();
        ASSERT_TRUE(scene) << screen.name;
        const Frame reference = draw(*scene, false);
        const Frame frame = draw(*scene, true);
        ASSERT_EQ(frame.pixels.size(), size_t(kWidth) * kHeight * 4) << screen.name;
        size_t differing = 0;
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            differing += frame.pixels[i] != reference.pixels[i];
        EXPECT_EQ(differing, 0u) << screen.name;
        EXPECT_EQ(reference.occlusion.dropped + reference.occlusion.cut, 0) << screen.name;
        EXPECT_LE(frame.stats.screensCovered, reference.stats.screensCovered + 1e-9) << screen.name;
        if (screen.hides) {
            EXPECT_GT(frame.occlusion.dropped + frame.occlusion.cut, 0) << screen.name;
            EXPECT_LT(frame.stats.screensCovered, reference.stats.screensCovered - 0.05) << screen.name;
        }
    }
}
