#include "tests/support/OffscreenGL.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

eng::Application* OffscreenGL::open(int width, int height) {
    static eng::Application* app = [] {
        auto* made = new eng::Application();
        eng::Application::Config config;
        config.windowWidth = 256;
        config.windowHeight = 256;
        config.hidden = true;
        config.vsync = false;
        if (!made->init(config)) {
            delete made;
            return static_cast<eng::Application*>(nullptr);
        }
        return made;
    }();
    if (!app) {
        ADD_FAILURE() << "no offscreen GL ES 2 context (SDL_VIDEODRIVER=offscreen)";
        return nullptr;
    }
    eng::SpriteFrameCache::getInstance().removeSpriteFrames();
    eng::TextureCache::getInstance().removeAllTextures();
    eng::RenderBackend::setCurrent(&app->renderer().backend());
    app->renderer().setSurface(width, height, eng::Size(float(width), float(height)));
    app->renderer().setClearColor({0.f, 0.f, 0.f, 1.f});
    return app;
}

eng::Image OffscreenGL::render(eng::Application& app, eng::Node& root) {
    eng::Renderer& renderer = app.renderer();
    renderer.beginFrame();
    root.visit(renderer, eng::AffineTransform::identity(), eng::Node::kFlagTransformDirty);
    renderer.endFrame();
    return capture();
}

eng::Image OffscreenGL::capture() {
    eng::Image image;
    eng::Renderer* renderer = eng::Renderer::current();
    std::vector<uint8_t> rgba;
    const eng::RenderTargetInfo& screen = renderer->screenTarget();
    // Reads only the design area (the surface may be larger than the window the test asked for).
    if (renderer->backend().readPixels(0, screen.viewportX, screen.viewportY, screen.viewportWidth,
                                       screen.viewportHeight, rgba))
        image = eng::Image(screen.viewportWidth, screen.viewportHeight, std::move(rgba));
    return image;
}

eng::Color4B OffscreenGL::pixelAt(const eng::Image& frame, int x, int yFromBottom) {
    uint32_t rgba = frame.pixelRgba(x, frame.height() - 1 - yFromBottom);
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

bool nearColor(eng::Color4B actual, eng::Color4B expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

} // namespace testsupport
