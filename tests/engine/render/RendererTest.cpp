/*
 * Checks with a null backend how recorded quads merge into draw calls, and separately how a window
 * is fitted around a design area. The batching tests record between beginFrame and endFrame; one
 * then compares the renderer's statistics with the backend's own count, the other reads the
 * pending commands before the frame ends. The surface test needs no frame at all.
 */
#include "engine/render/Renderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/ShaderProgram.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

void addQuad(Renderer& renderer, unsigned texture, BlendFunc blend = {}) {
    Vertex quad[4];
    renderer.addQuads({texture, ShaderProgram::builtin(ShaderProgram::kTextured), {}, blend}, quad, 1);
}

} // namespace

TEST(RendererBatching, EqualStateMergesAndAnyChangeSplits) {
    NullRenderBackend backend;
    Renderer renderer(&backend);
    struct Case {
        const char* name;
        std::function<void(Renderer&)> record;
        int drawCalls;
    } cases[] = {
        {"100 quads of one texture",
         [](Renderer& r) {
             for (int i = 0; i < 100; ++i)
                 addQuad(r, 7);
         },
         1},
        {"a texture change", [](Renderer& r) { addQuad(r, 7), addQuad(r, 8), addQuad(r, 7); }, 3},
        {"a blend change", [](Renderer& r) { addQuad(r, 7), addQuad(r, 7, BlendFunc::additive()); }, 2},
        {"a clip between",
         [](Renderer& r) {
             // Four calls although the texture stays 7: before the clip, the stencil shape, the
             // clipped content, and after the clip.
             addQuad(r, 7);
             r.beginClip(false);
             addQuad(r, 7);
             r.endClipStencil();
             addQuad(r, 7);
             r.endClip();
             addQuad(r, 7);
         },
         4},
        {"more quads than 16-bit indices reach",
         [](Renderer& r) {
             // 20000 quads have 80000 vertices; 16-bit indices reach 65536, or 16384 quads, so one
             // texture still needs two batches.
             for (int i = 0; i < 20000; ++i)
                 addQuad(r, 7);
         },
         2},
    };
    for (const Case& c : cases) {
        renderer.beginFrame();
        c.record(renderer);
        renderer.endFrame();
        EXPECT_EQ(renderer.lastFrameStats().drawCalls, c.drawCalls) << c.name;
        EXPECT_EQ(backend.drawCalls(), c.drawCalls) << c.name;
    }
    // The statistics are those of the last frame, so the 20000-quad case has to stay last in the
    // table.
    EXPECT_EQ(renderer.lastFrameStats().quads, 20000);
}

TEST(RendererBatching, IndicesStayWithinTheirBatch) {
    NullRenderBackend backend;
    Renderer renderer(&backend);
    renderer.beginFrame();
    addQuad(renderer, 1);
    addQuad(renderer, 1);
    const CommandList& list = renderer.pending();
    ASSERT_EQ(list.indices.size(), 12u);
    // The second quad's indices continue from the first quad's four vertices.
    EXPECT_EQ(list.indices[6], 4);
    EXPECT_EQ(list.indices[11], 7);
    renderer.endFrame();
}

TEST(RendererSurface, LetterboxesTheDesignAreaAndMapsWindowPixels) {
    Renderer renderer;
    // A wide window: bars left and right.
    renderer.setSurface(1000, 667, Size(750.f, 1334.f));
    const RenderTargetInfo& screen = renderer.screenTarget();
    EXPECT_EQ(screen.viewportHeight, 667);
    // The scale is the smaller of 1000 / 750 and 667 / 1334 = 0.5, hence 750 * 0.5 = 375 pixels.
    EXPECT_EQ(screen.viewportWidth, 375);
    EXPECT_EQ(screen.viewportX, (1000 - 375) / 2);
    // The left bar is 625 / 2 cut to 312, so x maps to (500 - 312) / 0.5 = 376; the tolerance
    // allows for that half pixel.
    Vec2 centre = renderer.windowPixelToDesign({500.f, 333.5f});
    EXPECT_NEAR(centre.x, 375.f, 1.5f);
    EXPECT_NEAR(centre.y, 667.f, 1.5f);
    // Window y grows downwards and design y upwards, so window row 0 is design y 1334.
    Vec2 topLeft = renderer.windowPixelToDesign({float(screen.viewportX), 0.f});
    EXPECT_NEAR(topLeft.x, 0.f, 0.01f);
    EXPECT_NEAR(topLeft.y, 1334.f, 0.01f);
}
