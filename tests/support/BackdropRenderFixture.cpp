/*
 * Renders the running scene offscreen and reads pixels back, so tests can check colours at a
 * node's position. SetUp opens the GL window before loading the sheet and running the backdrop
 * scene; shoot, worldCentre and at then work together on one frame.
 */
#include "tests/support/BackdropRenderFixture.h"

#include "engine/nodes/LayerColor.h"
#include "engine/render/SpriteFrameCache.h"

#include <gtest/gtest.h>

namespace testsupport {

void BackdropRenderFixture::SetUp() {
    ShellSceneFixture::SetUp();
    gl_ = OffscreenGL::open(kWidth, kHeight);
    ASSERT_TRUE(gl_);
    ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
    screen_ = eng::Scene::create();
    screen_->addChild(eng::LayerColor::create(kBackdrop, kWidth, kHeight));
    app->runScene(screen_.get());
    app->tick();
}

void BackdropRenderFixture::TearDown() {
    screen_ = nullptr;
    ShellSceneFixture::TearDown();
}

eng::Image BackdropRenderFixture::shoot(const std::string& name) {
    // Draws whichever scene is running now, which need not be screen_ if a test has replaced it.
    eng::Image image = OffscreenGL::renderScreen(*gl_, *app->runningScene(), kWidth, kHeight);
    OffscreenGL::keepShot(image, shotPrefix_ + "-" + name);
    return image;
}

eng::Color4B BackdropRenderFixture::at(const eng::Image& frame, eng::Vec2 point) {
    // Fractions are cut off: (10.9, 20.2) reads pixel (10, 20).
    return OffscreenGL::pixelAt(frame, int(point.x), int(point.y));
}

eng::Vec2 BackdropRenderFixture::worldCentre(const eng::Node* node) {
    const eng::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

} // namespace testsupport
