#pragma once

#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>
#include <vector>

namespace eng {

class ShaderProgram;

// What the renderer needs of a GPU: textures, offscreen framebuffers, programs, and the execution of a
// recorded command list. Implementations: GLRenderBackend (OpenGL ES 2) and NullRenderBackend (headless:
// executes nothing and counts). One backend is current per process; textures and programs reach it
// through `current()`.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    static RenderBackend* current();
    static void setCurrent(RenderBackend* backend);

    // Whether textures are uploaded at all; the null backend only needs their sizes.
    virtual bool keepsPixels() const { return true; }

    // Creates a texture from premultiplied RGBA8888 rows, top row first (`pixels` may be null for an empty
    // render target), stored in `format`. Returns 0 when the backend keeps no textures.
    virtual unsigned createTexture(int width, int height, PixelFormat format, const uint8_t* pixels,
                                   TextureFilter filter) = 0;
    virtual void setTextureFilter(unsigned texture, TextureFilter filter) = 0;
    virtual void destroyTexture(unsigned texture) = 0;

    // An offscreen framebuffer drawing into `texture`, with its own depth-stencil buffer.
    virtual unsigned createFramebuffer(unsigned texture, int width, int height) = 0;
    virtual void destroyFramebuffer(unsigned framebuffer) = 0;
    // A program is going away; drop what was compiled for it.
    virtual void forgetProgram(const ShaderProgram* program) = 0;

    // Vertices kept by the backend for later frames (geometry that does not change from frame to frame:
    // uploaded once, drawn as it stands by draw commands naming the buffer). Returns 0 when the backend
    // keeps none; the caller then streams its vertices with each frame instead.
    virtual unsigned createVertexBuffer(const Vertex* vertices, int count) { return 0; }
    // Replaces a buffer's vertices.
    virtual void updateVertexBuffer(unsigned buffer, const Vertex* vertices, int count) {}
    virtual void destroyVertexBuffer(unsigned buffer) {}

    // Runs the commands in order.
    virtual void execute(const CommandList& list) = 0;

    // Reads a rectangle of the framebuffer as straight RGBA rows, top row first. The null backend reads
    // transparent black, which keeps headless saves honest about drawing nothing.
    virtual bool readPixels(unsigned framebuffer, int x, int y, int width, int height,
                            std::vector<uint8_t>& rgba) = 0;

    // Waits for the GPU to finish what was submitted (frame timing in benchmarks and the overlay).
    virtual void finish() {}

    // On (the default): quads drawn texel for pixel (drawsTexelForPixel) sample their texture nearest,
    // which gives the same pixels as its linear filtering with a quarter of the fetches; the rest keep
    // the texture's own filter. Off: every draw samples with its texture's own filter.
    virtual void setNearestWhereTexelExact(bool enabled) {}
    // What the last execute did beyond the command list: the draw calls added by cutting a draw into runs
    // of different filtering, and the pixels (in the framebuffers' own pixels) drawn with nearest sampling
    // where the texture asked for linear.
    struct SamplingStats {
        int addedDrawCalls = 0;
        double nearestPixels = 0.0;
    };
    virtual SamplingStats lastSamplingStats() const { return {}; }
};

} // namespace eng
