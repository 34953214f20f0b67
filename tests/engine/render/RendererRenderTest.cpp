/*
 * Draws one plain and one textured quad in a single frame on an offscreen GL context, then reads
 * the picture back after endFrame. Sampled pixels show that position, colour and texture
 * orientation survive the whole path from vertices to framebuffer.
 */
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

using namespace eng;
using testsupport::OffscreenGL;

namespace {

// Corners go lower left, lower right, upper left, upper right. v runs against y, 1 along the
// bottom and 0 along the top, so the image's first row is drawn uppermost.
void quad(Vertex out[4], Rect r, Color4B color) {
    out[0] = {r.minX(), r.minY(), color, 0.f, 1.f};
    out[1] = {r.maxX(), r.minY(), color, 1.f, 1.f};
    out[2] = {r.minX(), r.maxY(), color, 0.f, 0.f};
    out[3] = {r.maxX(), r.maxY(), color, 1.f, 0.f};
}

} // namespace

TEST(RendererGL, ColourQuadAndTexturedQuadLandWhereDrawn) {
    Application* app = OffscreenGL::open(128, 128);
    ASSERT_TRUE(app);
    Renderer& renderer = app->renderer();
    // A 2x1 texture: red on the left, green on the right.
    Image image(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    Texture* texture = Texture::create(image, PixelFormat::kRGBA8888, TextureFilter::kNearest);
    ASSERT_TRUE(texture);

    renderer.beginFrame();
    Vertex v[4];
    quad(v, Rect(0, 0, 64, 64), Color4B(0, 0, 255, 255));
    renderer.addQuads({0, ShaderProgram::builtin(ShaderProgram::kColor), {}, {}}, v, 1);
    quad(v, Rect(64, 64, 64, 64), Color4B(255, 255, 255, 255));
    renderer.addQuads({texture->backendHandle(), ShaderProgram::builtin(ShaderProgram::kTextured), {}, {}}, v,
                      1);
    renderer.endFrame();

    Image frame = OffscreenGL::capture();
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, 32, 32), {0, 0, 255, 255}));
    // The quad spans x 64 to 128, so x = 80 gives u = 16 / 64 = 0.25, the red texel, and x = 112
    // gives 0.75, the green one.
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, 80, 100), {255, 0, 0, 255}));
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, 112, 100), {0, 255, 0, 255}));
    EXPECT_TRUE(testsupport::nearColor(OffscreenGL::pixelAt(frame, 32, 100), {0, 0, 0, 255}));
    EXPECT_EQ(renderer.lastFrameStats().drawCalls, 2);
}
