#pragma once

#include "engine/render/RenderCommand.h"

#include <cstdint>
#include <vector>

namespace eng {

// How world points land on a target's framebuffer pixels: pixel = origin + point * scale (origin lower
// left, pixel centres at half-integers).
struct PixelMapping {
    double scaleX = 1.0, scaleY = 1.0;
    double originX = 0.0, originY = 0.0;

    static PixelMapping forTarget(const RenderTargetInfo& target);
};

// Whether the quad (a, b, c), (c, b, d) is drawn texel for pixel from a `texelsWide` x `texelsHigh`
// texture: one texel per pixel on both axes (turned by quarter turns or mirrored at most), texel corners
// on pixel corners. Every pixel centre it covers then samples a texel centre, where linear filtering
// returns the texel itself: nearest filtering gives the same bytes with a single fetch.
bool drawsTexelForPixel(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d,
                        const PixelMapping& mapping, int texelsWide, int texelsHigh);

// A stretch of a draw command's indices, drawn texel for pixel throughout or not.
struct TexelRun {
    uint32_t indexStart = 0; // into the command list's indices
    uint32_t indexCount = 0;
    bool exact = false;
};

// Cuts a draw command of the frame's arrays (not a kept vertex buffer) into runs of quads drawn texel for
// pixel and runs of everything else, in order. Quads are the six indices (a, b, c, c, b, d) the renderer
// writes; other triangles are never exact. An exact run of fewer than `minExactPixels` pixels joins the
// runs around it (a run of its own would cost a draw call for little). Returns the pixels of the exact
// runs.
double texelRuns(const CommandList& list, const RenderCommand& command, const PixelMapping& mapping,
               int texelsWide, int texelsHigh, double minExactPixels, std::vector<TexelRun>& runs);

} // namespace eng
