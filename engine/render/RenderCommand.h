#pragma once

#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace eng {

class ShaderProgram;

// Where a run of commands draws: the window's framebuffer (framebuffer 0) or a render texture. `world` is
// the rectangle of world points the target shows; `viewport` the pixels it covers.
struct RenderTargetInfo {
    unsigned framebuffer = 0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    int pixelWidth = 0, pixelHeight = 0; // the whole surface, for clears outside the viewport
    Rect world;
};

// One entry of the frame's command list. Draw commands index into the frame's vertex and index arrays;
// consecutive triangles with the same texture, program, parameter and blend mode are merged into one draw
// command while the list is recorded, so every kDraw entry is one draw call.
struct RenderCommand {
    enum class Type : uint8_t {
        kDraw,
        kClear,          // colour, depth and stencil of the current target
        kPushTarget,     // start drawing into `target`
        kPopTarget,      // back to the enclosing target
        kBeginClip,      // start writing the stencil of clip level `clipLevel`
        kEndClipStencil, // stencil written; draw the clipped content
        kEndClip,        // leave clip level `clipLevel`
        kPushScissor,    // intersect the scissor rectangle with `rect` (world points)
        kPopScissor,
    };

    Type type = Type::kDraw;

    // kDraw
    unsigned texture = 0; // backend texture handle, 0 for none
    ShaderProgram* program = nullptr;
    Color4F param{0.f, 0.f, 0.f, 0.f};
    BlendFunc blend;
    uint32_t vertexStart = 0, vertexCount = 0;
    uint32_t indexStart = 0, indexCount = 0; // indices are relative to vertexStart
    // Non-zero: the triangles are vertices [vertexStart, vertexStart + vertexCount) of this backend vertex
    // buffer, three by three, not of the frame's arrays (no indices); `keptVertices` is the caller's copy
    // of that buffer, for the statistics.
    unsigned vertexBuffer = 0;
    const Vertex* keptVertices = nullptr;
    // Holds a quad of at least kOcclusionMinArea square points (axis-aligned or not): only such draws are
    // looked at by the occlusion pass.
    bool hasLargeQuad = false;

    // kClear
    Color4F clearColor{0.f, 0.f, 0.f, 0.f};

    // kPushTarget
    RenderTargetInfo target;

    // kBeginClip, kEndClipStencil, kEndClip
    int clipLevel = 0;
    bool inverted = false;

    // kPushScissor
    Rect rect;
};

struct CommandList {
    std::vector<RenderCommand> commands;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    void clear() {
        commands.clear();
        vertices.clear();
        indices.clear();
    }
};

} // namespace eng
