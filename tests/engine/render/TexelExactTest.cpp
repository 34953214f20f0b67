// Which quads are drawn texel for pixel, and how a draw is cut into runs of them.
#include "engine/render/TexelExact.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

// The four corners (lower left, lower right, upper left, upper right) of the box at (x, y), w x h points,
// showing texels (tx, ty) to (tx + tw, ty + th) of a texture of `size` texels each way.
void box(Vertex out[4], float x, float y, float w, float h, float tx, float ty, float tw, float th,
         float size = 64.f) {
    const float u0 = tx / size, u1 = (tx + tw) / size, v0 = ty / size, v1 = (ty + th) / size;
    out[0] = {x, y, {}, u0, v1};
    out[1] = {x + w, y, {}, u1, v1};
    out[2] = {x, y + h, {}, u0, v0};
    out[3] = {x + w, y + h, {}, u1, v0};
}

// A letterboxed screen: 750 x 1334 points on 800 x 1334 pixels, 25 pixels of border each side.
RenderTargetInfo letterboxed() {
    RenderTargetInfo target;
    target.viewportX = 25;
    target.viewportWidth = 750;
    target.viewportHeight = 1334;
    target.pixelWidth = 800;
    target.pixelHeight = 1334;
    target.world = Rect(0, 0, 750, 1334);
    return target;
}

} // namespace

TEST(TexelExact, QuadsOnTheTexelGridOfTheirTarget) {
    const PixelMapping screen = PixelMapping::forTarget(letterboxed());
    RenderTargetInfo doubled = letterboxed();
    doubled.world = Rect(0, 0, 375, 667); // two pixels a point
    const PixelMapping twice = PixelMapping::forTarget(doubled);
    struct Case {
        const char* name;
        PixelMapping mapping;
        Vertex v[4];
        bool exact;
    };
    Case cases[] = {
        {"whole points", screen, {}, true},
        {"half a point across", screen, {}, false},
        {"two texels a pixel", screen, {}, false},
        {"texels shifted half a texel", screen, {}, false},
        {"a point of two pixels", twice, {}, false},
        {"half a point of two pixels a texel", twice, {}, true},
        {"texels upside down", screen, {}, true},
        {"turned a quarter (u along y)", screen, {}, true},
        {"sheared", screen, {}, false},
        {"degenerate", screen, {}, false},
    };
    box(cases[0].v, 10, 20, 16, 12, 3, 2, 16, 12);
    box(cases[1].v, 10.5f, 20, 16, 12, 3, 2, 16, 12);
    box(cases[2].v, 10, 20, 16, 12, 3, 2, 32, 12);
    box(cases[3].v, 10, 20, 16, 12, 3.5f, 2, 16, 12);
    box(cases[4].v, 10, 20, 16, 12, 3, 2, 16, 12);
    box(cases[5].v, 10.5f, 20, 8, 6, 3, 2, 16, 12);
    box(cases[6].v, 10, 20, 16, 12, 3, 14, 16, -12);
    // u grows up the quad, v across it: a frame stored turned in its sheet.
    box(cases[7].v, 10, 20, 12, 16, 0, 0, 0, 0);
    const float s = 64.f;
    cases[7].v[0].u = 3 / s, cases[7].v[0].v = 2 / s;   // lower left
    cases[7].v[1].u = 3 / s, cases[7].v[1].v = 14 / s;  // lower right
    cases[7].v[2].u = 19 / s, cases[7].v[2].v = 2 / s;  // upper left
    cases[7].v[3].u = 19 / s, cases[7].v[3].v = 14 / s; // upper right
    box(cases[8].v, 10, 20, 16, 12, 3, 2, 16, 12);
    cases[8].v[2].x += 4, cases[8].v[3].x += 4;
    box(cases[9].v, 10, 20, 0, 12, 3, 2, 0, 12);
    for (const Case& c : cases)
        EXPECT_EQ(drawsTexelForPixel(c.v[0], c.v[1], c.v[2], c.v[3], c.mapping, 64, 64), c.exact) << c.name;
}

// Exact quads, a quad off the grid and a lone triangle in one draw: runs in order, a small exact run
// joined to its neighbours, the pixels of the exact runs counted.
TEST(TexelExact, ADrawIsCutIntoRunsInOrder) {
    CommandList list;
    auto addQuad = [&](float x, float y, float w, float h) {
        const uint16_t base = uint16_t(list.vertices.size());
        list.vertices.resize(list.vertices.size() + 4);
        box(&list.vertices[base], x, y, w, h, 0, 0, w, h, 128.f);
        for (int i : {0, 1, 2, 2, 1, 3})
            list.indices.push_back(uint16_t(base + i));
    };
    addQuad(0, 0, 100, 100);     // exact, 10 000 pixels
    addQuad(0.5f, 0, 100, 100);  // off the grid
    addQuad(10, 10, 8, 8);       // exact, small
    addQuad(20.5f, 0, 10, 10);   // off the grid
    addQuad(0, 0, 64, 64);       // exact, 4 096
    const uint16_t base = uint16_t(list.vertices.size());
    list.vertices.resize(list.vertices.size() + 3);
    for (int i : {0, 1, 2})
        list.indices.push_back(uint16_t(base + i)); // a triangle: never exact
    addQuad(0, 0, 80, 80);       // exact, 6 400
    RenderCommand draw;
    draw.vertexCount = uint32_t(list.vertices.size());
    draw.indexCount = uint32_t(list.indices.size());
    RenderTargetInfo target;
    target.viewportWidth = target.pixelWidth = 256;
    target.viewportHeight = target.pixelHeight = 256;
    target.world = Rect(0, 0, 256, 256);

    std::vector<TexelRun> runs;
    const double pixels = texelRuns(list, draw, PixelMapping::forTarget(target), 128, 128, 4096.0, runs);
    ASSERT_EQ(runs.size(), 5u);
    const TexelRun expected[] = {{0, 6, true}, {6, 18, false}, {24, 6, true}, {30, 3, false}, {33, 6, true}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].indexStart, expected[i].indexStart) << i;
        EXPECT_EQ(runs[i].indexCount, expected[i].indexCount) << i;
        EXPECT_EQ(runs[i].exact, expected[i].exact) << i;
    }
    EXPECT_DOUBLE_EQ(pixels, 10000.0 + 4096.0 + 6400.0);

    // A draw of small exact quads only is one exact run, however small.
    draw.indexStart = 12, draw.indexCount = 6;
    EXPECT_DOUBLE_EQ(texelRuns(list, draw, PixelMapping::forTarget(target), 128, 128, 4096.0, runs), 64.0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].exact);
    EXPECT_EQ(runs[0].indexStart, 12u);
}
