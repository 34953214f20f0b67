/*
 * Draws node trees in one hidden window and reads the pixels back for render tests. open() has to
 * come first: it creates the shared application or reuses it, empties the caches and sets the
 * surface size and clear colour. The drawing methods then each run beginFrame, a visit of the root
 * and endFrame before they read pixels, and the remaining helpers examine, compare or save the
 * result.
 */
#include "tests/support/OffscreenGL.h"

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

eng::Application* OffscreenGL::open(int width, int height) {
    // Runs once per process. A failed start is remembered as null, so later calls fail their tests
    // without trying again; a successful one is never deleted and serves every later test.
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

OffscreenGL::DrawnFrame OffscreenGL::drawFrame(eng::Application& app, eng::Node& root, int width, int height,
                                               bool afterMagenta) {
    eng::Renderer& renderer = app.renderer();
    if (afterMagenta) {
        renderer.setClearColor({1.f, 0.f, 1.f, 1.f});
        renderer.beginFrame();
        renderer.endFrame();
        // Black is set again before the real frame, so magenta left in the result marks pixels
        // that this frame neither cleared nor drew.
        renderer.setClearColor({0.f, 0.f, 0.f, 1.f});
    }
    renderer.beginFrame();
    root.visit(renderer, eng::AffineTransform::identity(), eng::Node::kFlagTransformDirty);
    renderer.endFrame();
    DrawnFrame frame{{}, renderer.lastFrameStats()};
    // A failed read marks the test as failed, but the frame is still returned with its statistics.
    EXPECT_TRUE(renderer.backend().readPixels(0, 0, 0, width, height, frame.pixels));
    return frame;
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
    // Image rows count from the top, so y is flipped: in a frame 256 high, yFromBottom 0 is row
    // 255. The packed value holds red in its highest byte and alpha in its lowest.
    uint32_t rgba = frame.pixelRgba(x, frame.height() - 1 - yFromBottom);
    return {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
}

int OffscreenGL::countInBox(const eng::Image& frame, const eng::Node& node,
                            const std::function<bool(eng::Color4B)>& match) {
    // Only two opposite corners are converted, so the box is right for a node that is not rotated.
    // The upper edges are exclusive: a box from 10 to 20 covers pixels 10 to 19. Parts outside the
    // frame are not counted.
    const eng::Vec2 low = node.convertToWorldSpace({0.f, 0.f});
    const eng::Vec2 high =
        node.convertToWorldSpace({node.getContentSize().width, node.getContentSize().height});
    int count = 0;
    for (int y = std::max(0, int(low.y)); y < std::min(frame.height(), int(high.y)); ++y)
        for (int x = std::max(0, int(low.x)); x < std::min(frame.width(), int(high.x)); ++x)
            count += match(pixelAt(frame, x, y)) ? 1 : 0;
    return count;
}

// The surface must be 256 x 256, as open() makes it by default, because each tile is read from
// that area.
eng::Image OffscreenGL::renderScreen(eng::Application& app, eng::Node& root, int width, int height) {
    constexpr int kTile = 256;
    std::vector<uint8_t> screen(size_t(width) * size_t(height) * 4, 0);
    eng::Renderer& renderer = app.renderer();
    for (int tileY = 0; tileY < height; tileY += kTile)
        for (int tileX = 0; tileX < width; tileX += kTile) {
            renderer.beginFrame();
            // Shifting the root by the tile's origin brings that part of the screen to the
            // window's lower left corner: for tileX 256, column 256 lands in column 0.
            root.visit(renderer, eng::AffineTransform::translation(float(-tileX), float(-tileY)),
                       eng::Node::kFlagTransformDirty);
            renderer.endFrame();
            std::vector<uint8_t> tile;
            if (!renderer.backend().readPixels(0, 0, 0, kTile, kTile, tile) ||
                tile.size() < size_t(kTile) * kTile * 4) {
                ADD_FAILURE() << "the tile at (" << tileX << ", " << tileY << ") could not be read back";
                return eng::Image();
            }
            // The tile's rows come top first: row r shows the screen's row tileY + kTile - 1 - r from the
            // bottom.
            const size_t columns = size_t(std::min(kTile, width - tileX));
            // Rows above the screen's top edge are skipped. With height 480 and tileY 256, row 0
            // would be 511 from the bottom and is dropped, while row 32 is 479 from the bottom and
            // becomes the screen's top row.
            for (int row = 0; row < kTile; ++row) {
                const int fromBottom = tileY + kTile - 1 - row;
                if (fromBottom >= height)
                    continue;
                std::copy_n(&tile[size_t(row) * kTile * 4], columns * 4,
                            &screen[(size_t(height - 1 - fromBottom) * size_t(width) + size_t(tileX)) * 4]);
            }
        }
    return eng::Image(width, height, std::move(screen));
}

void OffscreenGL::keepShot(const eng::Image& frame, const std::string& name) {
    if (const char* dir = std::getenv("TESSALY_SHOT_DIR")) {
        EXPECT_TRUE(frame.save(std::string(dir) + "/" + name + ".png", eng::Image::Format::kPNG)) << name;
    }
}

bool nearColor(eng::Color4B actual, eng::Color4B expected, int tolerance) {
    // Each channel, alpha included, is judged alone: with tolerance 3, 250 matches 253 but not
    // 254.
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

} // namespace testsupport
