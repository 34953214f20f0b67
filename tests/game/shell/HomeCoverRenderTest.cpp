// The home over the dog's world: the sky and the meadow (with the tab bar under the rows they leave out)
// cover the screen, so the frame skips its clear and shows the same pixels as a cleared, blended frame;
// moved or faded, the world no longer covers and the frame clears again.
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/pethome/PetHomeBg.h"
#include "game/shell/HomeScene.h"
#include "game/shell/HomeTabBar.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace game;
using testsupport::OffscreenGL;

namespace {

constexpr int kTile = 256; // the offscreen window: the screen's bottom left corner is what is read back

using Frame = OffscreenGL::DrawnFrame;

class HomeCoverRender : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        gl_ = OffscreenGL::open(750, 1334);
        ASSERT_TRUE(gl_);
        auto& frames = eng::SpriteFrameCache::getInstance();
        ASSERT_TRUE(frames.addSpriteFramesWithFile("res/v2.plist"));
        ASSERT_TRUE(frames.addSpriteFramesWithFile("res/pet.plist"));
        gl_->renderer().setPixelCountingEnabled(true);
    }
    void TearDown() override {
        if (gl_) {
            gl_->renderer().setPixelCountingEnabled(false);
            gl_->renderer().setOpaqueDrawsUnblended(true);
        }
        ShellSceneFixture::TearDown();
    }

    // One frame of `root` after a magenta one, so that a clear skipped where something does not cover
    // shows; `unblended` false draws every draw blended over a cleared frame (the reference).
    Frame draw(eng::Node& root, bool unblended) {
        gl_->renderer().setOpaqueDrawsUnblended(unblended);
        return OffscreenGL::drawFrame(*gl_, root, kTile, kTile, true);
    }

    eng::Application* gl_ = nullptr;
};

TEST_F(HomeCoverRender, TheWorldCoversTheScreenOnlyWhileItLiesInPlace) {
    HomeScene* home = HomeScene::create(nlohmann::json::object());
    ASSERT_TRUE(home);
    app->runScene(home);
    app->tick();
    PetHomeBg* world = home->getWorld();
    ASSERT_TRUE(world && world->coversScreen());
    const struct {
        const char* what;
        std::function<void()> change;
        bool covered;
    } cases[] = {
        {"the tab bar hidden", [&] { home->setTabHidden(true); }, true},
        {"the tab bar under the meadow's left-out rows", [&] { home->setTabHidden(false); }, true},
        {"the bar moved off its rows", [&] { home->getTabBar()->setPositionY(-40.f); }, false},
        {"the bar back, the home moved aside",
         [&] {
             home->getTabBar()->setPositionY(0.f);
             home->setPositionX(30.f);
         },
         false},
        {"the world fading, the bar hidden",
         [&] {
             home->setPositionX(0.f);
             home->setTabHidden(true);
             world->setCascadeOpacityEnabled(true);
             world->setOpacity(128);
         },
         false},
        {"the home fading, the world and the bar with it",
         [&] {
             world->setOpacity(255);
             home->setTabHidden(false);
             home->setCascadeOpacityEnabled(true);
             home->setOpacity(128);
         },
         false},
        {"the home opaque again", [&] { home->setOpacity(255); }, true},
    };
    for (const auto& c : cases) {
        c.change();
        const Frame reference = draw(*home, false);
        const Frame frame = draw(*home, true);
        ASSERT_EQ(frame.pixels.size(), reference.pixels.size()) << c.what;
        size_t differing = 0;
        for (size_t i = 0; i < frame.pixels.size(); ++i)
            differing += frame.pixels[i] != reference.pixels[i];
        EXPECT_EQ(differing, 0u) << c.what;
        EXPECT_EQ(reference.stats.clears, 1) << c.what;
        EXPECT_EQ(frame.stats.clears, c.covered ? 0 : 1) << c.what;
    }
}

} // namespace
