#pragma once

#include "engine/base/Clock.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Occlusion.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderCommand.h"

#include <functional>
#include <memory>
#include <vector>

namespace eng {

class ShaderProgram;
class Texture;

// The state a run of triangles is drawn with. Triangles with equal state that follow each other in the
// stream become one draw call.
struct DrawState {
    unsigned texture = 0;
    ShaderProgram* program = nullptr;
    Color4F param{0.f, 0.f, 0.f, 0.f};
    BlendFunc blend;
    // Every pixel drawn is wholly opaque (alpha 1), so "over" blending gives the source itself: the
    // renderer draws it without blending, unless that would split the blended batch before it for a few
    // small quads (it then joins that batch, with the same pixels).
    bool opaque = false;

    bool operator==(const DrawState&) const = default;
};

// Draws a frame. The director brackets the visit of the running scene with beginFrame and endFrame;
// nodes add their drawing during the visit. The renderer records a command list (batching as it goes)
// and hands it to its backend at the end of the frame: OpenGL ES 2 in a window, or the null backend for
// headless runs, which performs the same visit without touching a GPU.
//
// Drawing outside a frame (a render texture filled from game code) is recorded the same way and runs
// when the outermost render target is popped.
class Renderer {
public:
    // Draws through `backend`, which must outlive the renderer; without one, through a null backend of
    // its own. The newest living renderer is `current()`.
    explicit Renderer(RenderBackend* backend = nullptr);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* current();

    virtual void beginFrame();
    virtual void endFrame();
    bool isInFrame() const { return inFrame_; }

    // The window's drawable size in pixels and the design size it shows. The design area is scaled to fit
    // whole and centred (letterboxed).
    void setSurface(int pixelWidth, int pixelHeight, Size designSize);
    Size designSize() const { return designSize_; }
    // The pixels of the window's framebuffer the design area covers (origin lower left).
    const RenderTargetInfo& screenTarget() const { return screen_; }
    // A point in window pixels (origin top left, as mouse events give it) in design points.
    Vec2 windowPixelToDesign(Vec2 pixel) const;
    void setClearColor(Color4F color) { clearColor_ = color; }

    // Appends triangles; returns where to write `vertexCount` vertices. `indices` are relative to the
    // first of them.
    Vertex* addTriangles(const DrawState& state, int vertexCount, const uint16_t* indices, int indexCount);
    // The same with the vertices ready, copied in as they stand.
    void addTriangles(const DrawState& state, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                      int indexCount);
    // Draws vertices [first, first + count) of a backend vertex buffer (RenderBackend::createVertexBuffer)
    // as triangles, three by three, in a draw call of its own. `kept` is the caller's copy of the buffer's
    // vertices; it must stay unchanged until the frame has run.
    void addKeptTriangles(const DrawState& state, unsigned buffer, const Vertex* kept, int first, int count);
    // The world rectangle the current target shows (the screen's in a frame), null outside any target:
    // drawing wholly outside it can be left out.
    const Rect* visibleWorld() const { return targetWorlds_.empty() ? nullptr : &targetWorlds_.back(); }
    // Appends one quad; returns where to write its four vertices (valid until the next append).
    Vertex* addQuad(const DrawState& state);
    // Appends quads given as four vertices each (lower left, lower right, upper left, upper right).
    void addQuads(const DrawState& state, const Vertex* vertices, int quadCount);
    // Says that the quad just added by addQuad covers at least kOcclusionMinArea square points, so the
    // occlusion pass looks at its draw (addQuads finds out by itself).
    void markLastQuadLarge() { list_.commands.back().hasLargeQuad = true; }

    // Stencil clipping. Between beginClip and endClipStencil the stencil shape is drawn (into the stencil
    // only); between endClipStencil and endClip the clipped content. Clips nest.
    void beginClip(bool inverted);
    void endClipStencil();
    void endClip();
    int clipDepth() const { return clipDepth_; }
    // While a stencil with an alpha threshold below 1 is drawn, textured triangles are drawn with the
    // alpha-test program so that only pixels more opaque than the threshold mark the stencil. Pass 1 (or
    // more) to end it.
    void setStencilAlphaThreshold(float threshold) { stencilThreshold_ = threshold; }

    // Scissor rectangles in world points; nested ones intersect.
    void pushScissor(const Rect& worldRect);
    void popScissor();

    // Draws into another target until the matching pop; `clear` clears it first.
    void pushRenderTarget(const RenderTargetInfo& target, bool clear, Color4F clearColor);
    void popRenderTarget();

    // Runs what has been recorded so far (render textures read back right after drawing).
    void flush();

    // Drawn over every frame, after the scene, in window design points (the statistics overlay).
    void setFrameOverlay(std::function<void(Renderer&)> overlay) { overlay_ = std::move(overlay); }

    // Timing waits for the GPU at the end of every frame; benchmarks and the statistics overlay turn it on.
    void setTimingEnabled(bool enabled) { timing_ = enabled; }
    // What the frame's CPU and GPU times are read from: the engine's clock by default, which stands still
    // in manual time; a host timing a replay (whose clock is manual) gives its own steady clock.
    void setTimingSource(int64_t (*nanos)()) { timingNanos_ = nanos ? nanos : &Clock::monotonicNanos; }
    // Counts the pixels each frame covers and blends into its statistics (the F3 overlay, the timedemo).
    void setPixelCountingEnabled(bool enabled) { countPixels_ = enabled; }
    // On (the default), opaque draws go without blending and a frame whose first draw covers the whole
    // surface that way skips its clear. Off, every draw blends as asked and every frame clears (to
    // compare the two).
    void setOpaqueDrawsUnblended(bool enabled) { opaqueUnblended_ = enabled; }
    // Called during a frame by a node that knows the frame's opaque draws cover the whole surface (a
    // backdrop drawn around what covers the rest): the frame skips its clear, as under a backdrop of one
    // quad. Ignored while opaque draws blend, and inside a render target (it speaks of the screen).
    void declareSurfaceCovered() {
        if (targetDepth_ == 0)
            surfaceCovered_ = true;
    }
    // Whether drawing goes into a render target now rather than the screen.
    bool inRenderTarget() const { return targetDepth_ > 0; }
    // On (the default) while opaque draws go unblended: before a frame runs, quads of the screen hidden
    // under a later large opaque quad are left out or cut back (hideOccludedQuads).
    void setOcclusionEnabled(bool enabled) { occlusion_ = enabled; }
    // What the last frame's occlusion pass left out and cut.
    const OcclusionResult& lastOcclusion() const { return lastOcclusion_; }
    const FrameStats& lastFrameStats() const { return lastStats_; }

    RenderBackend& backend() { return *backend_; }
    // The command list being recorded (tests inspect it through the null backend instead).
    const CommandList& pending() const { return list_; }

private:
    void addCommand(RenderCommand::Type type);
    // The state a draw really uses (the alpha-test program inside an alpha-threshold clip).
    // An opaque draw of `vertexCount` vertices goes without blending unless it joins the blended batch before
    // it; a `large` one (covering many pixels) never joins.
    DrawState effectiveState(const DrawState& requested, uint32_t vertexCount, bool large = false) const;
    // Drops the frame's clear when its first draw, without blending, covers the whole surface.
    void skipClearUnderBackdrop();
    // The last draw command when it shares the state and has room for vertexCount more vertices,
    // otherwise a new one.
    RenderCommand* batchFor(const DrawState& state, uint32_t vertexCount);
    void execute(FrameStats& stats);

    std::unique_ptr<RenderBackend> ownBackend_;
    RenderBackend* backend_ = nullptr;
    CommandList list_;
    RenderTargetInfo screen_;
    Size designSize_{750.f, 1334.f};
    Color4F clearColor_{0.f, 0.f, 0.f, 1.f};
    bool countPixels_ = false;
    bool opaqueUnblended_ = true;
    bool occlusion_ = true;
    OcclusionResult lastOcclusion_;
    bool surfaceCovered_ = false;
    std::vector<Rect> targetWorlds_;
    bool inFrame_ = false;
    bool timing_ = false;
    int clipDepth_ = 0;
    float stencilThreshold_ = 1.f;
    int targetDepth_ = 0;
    int quadsThisFrame_ = 0;
    int64_t frameStartNanos_ = 0;
    int64_t (*timingNanos_)() = &Clock::monotonicNanos;
    FrameStats lastStats_;
    Renderer* previous_ = nullptr;
    RenderBackend* previousBackend_ = nullptr;
    std::function<void(Renderer&)> overlay_;
};

} // namespace eng
