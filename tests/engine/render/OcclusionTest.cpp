// The occlusion pass on hand-made frames: what a later large opaque quad hides is dropped, cut back on the
// side it covers or cut around it, by exactly the margin; anything it cannot be sure of stays as it was.
#include "engine/render/Occlusion.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"

#include <gtest/gtest.h>

#include <functional>

using namespace eng;

namespace {

struct Quad {
    float x0, y0, x1, y1;
};

class Occlusion : public testing::Test {
protected:
    // A textured quad, u and v running 0 to 1 across it; `opaque` draws it without blending.
    void quad(const Quad& q, bool opaque, unsigned texture = 7) {
        const Color4B white(255, 255, 255, 255);
        const Vertex v[4] = {{q.x0, q.y0, white, 0.f, 0.f},
                             {q.x1, q.y0, white, 1.f, 0.f},
                             {q.x0, q.y1, white, 0.f, 1.f},
                             {q.x1, q.y1, white, 1.f, 1.f}};
        renderer_.addQuads({texture, ShaderProgram::builtin(ShaderProgram::kTextured), {},
                            opaque ? BlendFunc::disabled() : BlendFunc::alphaPremultiplied()},
                           v, 1);
    }
    // Records `draw` in a frame, copies the list and runs the pass on the copy.
    CommandList run(const std::function<void()>& draw, OcclusionResult* result = nullptr) {
        renderer_.setSurface(400, 400, Size(400, 400));
        renderer_.beginFrame();
        draw();
        CommandList list = renderer_.pending();
        renderer_.endFrame();
        const OcclusionResult r = hideOccludedQuads(list, 1.f);
        if (result)
            *result = r;
        return list;
    }
    // The drawn quads of the list's draws, in order, with their first vertex's texture coordinate.
    static std::vector<std::pair<Quad, Vec2>> drawn(const CommandList& list) {
        std::vector<std::pair<Quad, Vec2>> out;
        for (const RenderCommand& c : list.commands) {
            if (c.type != RenderCommand::Type::kDraw)
                continue;
            for (uint32_t i = 0; i + 5 < c.indexCount; i += 6) {
                const uint16_t* index = list.indices.data() + c.indexStart + i;
                if (index[0] == index[1])
                    continue; // dropped
                const Vertex* v = list.vertices.data() + c.vertexStart;
                const Vertex &a = v[index[0]], &d = v[index[5]];
                out.push_back({{std::min(a.x, d.x), std::min(a.y, d.y), std::max(a.x, d.x), std::max(a.y, d.y)},
                               {a.u, a.v}});
            }
        }
        return out;
    }

    Renderer renderer_;
};

bool operator==(const Quad& a, const Quad& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

} // namespace

// Under the cover: a 200 x 100 quad (u, v 0..1), then an opaque one covering part of it.
TEST_F(Occlusion, DropsOrCutsBackWhatALaterOpaqueQuadHides) {
    struct Case {
        const char* what;
        Quad cover;
        Quad left;    // what stays of the quad under it
        Vec2 corner;  // the texture coordinate at what stays's lower left
    };
    const Case cases[] = {
        {"left side", {-10, -10, 110, 120}, {109, 0, 200, 100}, {0.545f, 0.f}},
        {"right side", {90, -10, 210, 120}, {0, 0, 91, 100}, {0.f, 0.f}},
        {"bottom", {-10, -10, 210, 60}, {0, 59, 200, 100}, {0.f, 0.59f}},
        {"top", {-10, 40, 210, 110}, {0, 0, 200, 41}, {0.f, 0.f}},
        // Reaching over its edge by less than the margin: a sliver stays, a margin deep under the cover.
        {"all but the margin", {-10, -10, 210, 100.5f}, {0, 99.5f, 200, 100}, {0.f, 0.995f}},
    };
    for (const Case& c : cases) {
        OcclusionResult result;
        const CommandList list = run(
            [&] {
                quad({0, 0, 200, 100}, false);
                quad(c.cover, true, 8);
            },
            &result);
        const auto quads = drawn(list);
        ASSERT_EQ(quads.size(), 2u) << c.what;
        EXPECT_EQ(quads[0].first, c.left) << c.what;
        EXPECT_NEAR(quads[0].second.x, c.corner.x, 1e-6) << c.what;
        EXPECT_NEAR(quads[0].second.y, c.corner.y, 1e-6) << c.what;
        EXPECT_EQ(result.cut, 1) << c.what;
    }
    // Wholly under (by more than the margin): dropped, and a draw left with nothing draws nothing.
    OcclusionResult result;
    const CommandList list = run(
        [&] {
            quad({0, 0, 200, 100}, false);
            quad({-1.5f, -1.5f, 201.5f, 101.5f}, true, 8);
        },
        &result);
    EXPECT_EQ(result.dropped, 1);
    ASSERT_EQ(drawn(list).size(), 1u);
    EXPECT_EQ(list.commands[2].indexCount, 0u);
    // Within the margin of its edge: not dropped.
    const CommandList kept = run([&] {
        quad({0, 0, 200, 100}, false);
        quad({-0.5f, -1.5f, 201.5f, 101.5f}, true, 8);
    });
    EXPECT_EQ(drawn(kept).size(), 2u);
}

// A hole in the middle: four pieces round it, reaching a margin under it, the first in place and the rest
// in a draw of the same state right after; their texture coordinates follow the whole quad's.
TEST_F(Occlusion, CutsAQuadAroundAHole) {
    const CommandList list = run([&] {
        quad({0, 0, 300, 300}, false);
        quad({100, 100, 200, 200}, true, 8);
    });
    const auto quads = drawn(list);
    ASSERT_EQ(quads.size(), 5u);
    double area = 0.0;
    for (size_t i = 0; i < 4; ++i) {
        const Quad& q = quads[i].first;
        area += double(q.x1 - q.x0) * (q.y1 - q.y0);
        EXPECT_NEAR(quads[i].second.x, q.x0 / 300.f, 1e-6);
        EXPECT_NEAR(quads[i].second.y, q.y0 / 300.f, 1e-6);
    }
    EXPECT_DOUBLE_EQ(area, 300.0 * 300 - 98.0 * 98);
    EXPECT_EQ(quads[0].first, (Quad{0, 199, 300, 300}));
    EXPECT_EQ(quads[4].first, (Quad{100, 100, 200, 200})) << "the occluder last";
    ASSERT_GE(list.commands.size(), 4u);
    EXPECT_EQ(list.commands[3].type, RenderCommand::Type::kDraw);
    EXPECT_EQ(list.commands[3].texture, 7u) << "the pieces' draw follows the quad's";
    EXPECT_EQ(list.commands[4].texture, 8u);
}

// Covers that would cut a quad into too many pieces are passed over, not the end of it: a later cover
// that hides it all still drops it.
TEST_F(Occlusion, ACoverAfterManySmallOnesStillDropsTheQuad) {
    OcclusionResult result;
    const CommandList list = run(
        [&] {
            quad({0, 0, 300, 300}, false);
            for (float y : {10.f, 110.f, 210.f})
                for (float x : {10.f, 110.f, 210.f})
                    quad({x, y, x + 70.f, y + 70.f}, true, 8);
            quad({-10, -10, 310, 310}, true, 9);
        },
        &result);
    EXPECT_EQ(drawn(list).size(), 1u) << "only the last cover";
    EXPECT_EQ(result.dropped, 10);
}

// What the pass leaves alone: covers that are blended, small, turned, inside a clip or drawn before;
// quads inside a render target or writing a clip's mask. A cover under a scissor counts only inside it.
TEST_F(Occlusion, LeavesAloneWhatItCannotBeSureOf) {
    const Quad under{0, 0, 200, 100}, over{-10, -10, 210, 110};
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"blended cover", [&] { quad(under, false), quad(over, false, 8); }},
        {"small cover", [&] { quad({0, 0, 60, 60}, false), quad({-1, -1, 61, 61}, true, 8); }},
        {"cover first", [&] { quad(over, true, 8), quad(under, false); }},
        {"turned cover",
         [&] {
             quad(under, false);
             const Color4B white(255, 255, 255, 255);
             const Vertex v[4] = {{100, -60, white, 0, 0}, {260, 50, white, 1, 0}, {-60, 50, white, 0, 1},
                                  {100, 160, white, 1, 1}};
             renderer_.addQuads({8, ShaderProgram::builtin(ShaderProgram::kTextured), {}, BlendFunc::disabled()},
                                v, 1);
         }},
        {"cover inside a clip",
         [&] {
             quad(under, false);
             renderer_.beginClip(false);
             quad({0, 0, 10, 10}, true, 9);
             renderer_.endClipStencil();
             quad(over, true, 8);
             renderer_.endClip();
         }},
        {"under in a render target",
         [&] {
             RenderTargetInfo target;
             target.viewportWidth = target.viewportHeight = 400;
             target.world = Rect(0, 0, 400, 400);
             renderer_.pushRenderTarget(target, false, {});
             quad(under, false);
             renderer_.popRenderTarget();
             quad(over, true, 8);
         }},
        {"under in a mask",
         [&] {
             renderer_.beginClip(false);
             quad(under, false);
             renderer_.endClipStencil();
             renderer_.endClip();
             quad(over, true, 8);
         }},
    };
    for (const Case& c : cases) {
        OcclusionResult result;
        const CommandList list = run(c.draw, &result);
        EXPECT_EQ(result.dropped + result.cut, 0) << c.what;
        bool whole = false;
        for (const auto& [q, uv] : drawn(list))
            whole = whole || q == under || q == Quad{0, 0, 60, 60};
        EXPECT_TRUE(whole) << c.what;
    }
    // Under a scissor that keeps the cover's left half, only that half hides.
    const CommandList list = run([&] {
        quad(under, false);
        renderer_.pushScissor(Rect(-10, -10, 110, 200));
        quad(over, true, 8);
        renderer_.popScissor();
    });
    EXPECT_EQ(drawn(list)[0].first, (Quad{99, 0, 200, 100}));
}
