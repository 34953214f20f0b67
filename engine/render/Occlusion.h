#pragma once

#include "engine/render/RenderCommand.h"

namespace eng {

// Leaves out of a frame's command list what a later opaque quad hides. Occluders are large axis-aligned
// quads drawn without blending, with the builtin programs, straight into the screen target (the list's
// first target), outside any clip and scissor. Each earlier large axis-aligned quad of the screen target
// (not a clip's mask, not a kept vertex buffer, not inside a render target) that lies under a later
// occluder is dropped (its indices made degenerate; a draw left with none draws nothing), and one that an
// occluder covers across a whole side is cut back to the part still seen, its texture coordinates and
// colour interpolated along the cut (only quads whose attributes are affine across them). `margin`, in
// world points, is how far the cut quad still reaches under the occluder, and how far inside the occluder
// a dropped quad must lie, so rounding can never open a gap. Returns the quads dropped and cut.
struct OcclusionResult {
    int dropped = 0;
    int cut = 0;
};
OcclusionResult hideOccludedQuads(CommandList& list, float margin);

// Quads smaller than this (square world points) neither occlude nor are looked at.
constexpr float kOcclusionMinArea = 4096.f;

} // namespace eng
