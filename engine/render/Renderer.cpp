/*
 * Records drawing as one command list, merges neighbouring draws of equal state, and hands the
 * list to the backend when the frame ends. Between beginFrame and endFrame the add, clip, scissor
 * and target calls append to list_; effectiveState settles a draw's blending and program, and
 * batchFor finds or opens its command. endFrame closes the screen target and trims hidden work,
 * then execute takes the statistics, runs the backend and empties the list. A render target opened
 * outside a frame runs as soon as the outermost one closes.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Occlusion.h"
#include "engine/render/ShaderProgram.h"

#include <cassert>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace eng {
namespace {

// Head of a chain linked through previous_, so a renderer that ends while current hands the place
// back to the one before it.
Renderer* currentRenderer = nullptr;
constexpr uint32_t kMaxBatchVertices = 65535; // 16-bit indices
// An opaque draw of at most this many vertices joins the blended batch right before it.
constexpr uint32_t kJoinVertices = 64;
// ... unless its quads cover at least this many square points: then it is cheaper drawn unblended.
constexpr float kJoinArea = 4096.f;

// The area the quads' boxes cover, in square points.
float quadsArea(const Vertex* vertices, int quadCount) {
    // Boxes are summed without regard to overlap, and a rotated quad counts as its larger bounding
    // box, so this is an estimate: two stacked 10 by 10 quads give 200.
    float area = 0.f;
    for (int q = 0; q < quadCount; ++q, vertices += 4) {
        const float minX = std::min({vertices[0].x, vertices[1].x, vertices[2].x, vertices[3].x});
        const float maxX = std::max({vertices[0].x, vertices[1].x, vertices[2].x, vertices[3].x});
        const float minY = std::min({vertices[0].y, vertices[1].y, vertices[2].y, vertices[3].y});
        const float maxY = std::max({vertices[0].y, vertices[1].y, vertices[2].y, vertices[3].y});
        area += (maxX - minX) * (maxY - minY);
    }
    return area;
}

// The area of triangle (a, b, c) inside `clip`, clipping the polygon edge by edge.
double clippedTriangleArea(Vec2 a, Vec2 b, Vec2 c, const Rect& clip) {
    // Cutting a convex polygon along one line adds at most one point, so a triangle has at most
    // seven after four passes and fits in nine.
    Vec2 polygon[9] = {a, b, c};
    Vec2 next[9];
    int count = 3;
    const float minX = clip.minX(), maxX = clip.maxX(), minY = clip.minY(), maxY = clip.maxY();
    // Each pass keeps the side where `inside` holds, adding the crossing points.
    auto pass = [&](auto inside, auto cross) {
        int out = 0;
        for (int i = 0; i < count; ++i) {
            Vec2 p = polygon[i], q = polygon[(i + 1) % count];
            bool pin = inside(p), qin = inside(q);
            if (pin)
                next[out++] = p;
            // A crossing is computed only for an edge with one end on each side, so the divisors
            // in atX and atY are not zero.
            if (pin != qin)
                next[out++] = cross(p, q);
        }
        count = out;
        std::copy(next, next + out, polygon);
    };
    auto atX = [](float x) {
        return [x](Vec2 p, Vec2 q) { return Vec2{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
    };
    auto atY = [](float y) {
        return [y](Vec2 p, Vec2 q) { return Vec2{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
    };
    pass([minX](Vec2 p) { return p.x >= minX; }, atX(minX));
    if (count >= 3)
        pass([maxX](Vec2 p) { return p.x <= maxX; }, atX(maxX));
    if (count >= 3)
        pass([minY](Vec2 p) { return p.y >= minY; }, atY(minY));
    if (count >= 3)
        pass([maxY](Vec2 p) { return p.y <= maxY; }, atY(maxY));
    // Shoelace sum: twice the area, signed by the winding, hence the abs. A right triangle with
    // legs of 4, clipped to the 2 by 2 square at its right angle, leaves that whole square: sum 8,
    // area 4. A triangle clipped away entirely has no points left and gives 0.
    double twice = 0.0;
    for (int i = 0; i < count; ++i) {
        Vec2 p = polygon[i], q = polygon[(i + 1) % count];
        twice += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::abs(twice) / 2.0;
}

// Whether the first six indices are a quad as addQuads makes them, (a, b, c) and (c, b, d), whose corners
// are those of an axis-aligned box holding `rect`.
bool quadCovers(const Vertex* v, const uint16_t* i, const Rect& rect) {
    // A quad indexed in another order is refused, which only costs a clear that could have been
    // left out.
    if (i[3] != i[2] || i[4] != i[1])
        return false;
    const Vertex &a = v[i[0]], &b = v[i[1]], &c = v[i[2]], &d = v[i[5]];
    const float minX = std::min({a.x, b.x, c.x, d.x}), maxX = std::max({a.x, b.x, c.x, d.x});
    const float minY = std::min({a.y, b.y, c.y, d.y}), maxY = std::max({a.y, b.y, c.y, d.y});
    // Comparing floats exactly is right here, because minX to maxY are copies of the corners' own
    // values.
    auto corner = [&](const Vertex& p) {
        return (p.x == minX || p.x == maxX) && (p.y == minY || p.y == maxY);
    };
    // a and d opposite, b next to a and c opposite b: the two other corners.
    const bool opposite =
        a.x != d.x && a.y != d.y && b.x != c.x && b.y != c.y && ((b.x == a.x) != (b.y == a.y));
    // Touching edges count as covering, so a quad exactly as large as rect passes.
    return corner(a) && corner(b) && corner(c) && corner(d) && opposite && minX <= rect.minX() &&
           maxX >= rect.maxX() && minY <= rect.minY() && maxY >= rect.maxY();
}

// Fills the statistics' pixel counts from the frame's commands.
void countPixels(const CommandList& list, const RenderTargetInfo& screen, FrameStats& stats) {
    // Innermost target last. This stack and the scissors' grow and shrink together, so back() of
    // both speaks of the same target.
    std::vector<const RenderTargetInfo*> targets;
    // Each target's scissors, nested ones intersected: pixels outside the innermost are not drawn.
    std::vector<std::vector<Rect>> scissors;
    // Summed over all targets, each in its own pixels; a pixel drawn twice counts twice.
    double covered = 0.0, blended = 0.0;
    bool writingStencil = false; // a clip's mask draws into the stencil only
    for (const RenderCommand& command : list.commands) {
        switch (command.type) {
        case RenderCommand::Type::kPushTarget:
            targets.push_back(&command.target);
            scissors.emplace_back();
            break;
        case RenderCommand::Type::kPopTarget:
            if (!targets.empty()) {
                targets.pop_back();
                scissors.pop_back();
            }
            break;
        case RenderCommand::Type::kPushScissor:
            // Stored already intersected with the one around it, so back() alone bounds a draw and
            // a pop restores the outer rectangle.
            if (!scissors.empty())
                scissors.back().push_back(scissors.back().empty() ? command.rect
                                                                  : scissors.back().back().intersection(command.rect));
            break;
        case RenderCommand::Type::kPopScissor:
            if (!scissors.empty() && !scissors.back().empty())
                scissors.back().pop_back();
            break;
        case RenderCommand::Type::kClear:
            ++stats.clears;
            break;
        case RenderCommand::Type::kBeginClip:
            writingStencil = true;
            break;
        case RenderCommand::Type::kEndClipStencil:
            writingStencil = false;
            break;
        case RenderCommand::Type::kDraw: {
            if (targets.empty() || !command.program || writingStencil)
                break;
            const RenderTargetInfo& target = *targets.back();
            // An empty world rectangle would divide by zero below.
            if (target.world.size.width <= 0.f || target.world.size.height <= 0.f)
                break;
            // Pixels per square point: a world of 100 by 100 points in a 200 by 200 viewport gives
            // 4.
            const double scale = double(target.viewportWidth) / target.world.size.width *
                                 double(target.viewportHeight) / target.world.size.height;
            // Only the target and its scissors bound the count; clipped content that the stencil
            // rejects is still counted in full.
            const Rect shown =
                scissors.back().empty() ? target.world : target.world.intersection(scissors.back().back());
            if (shown.size.width <= 0.f || shown.size.height <= 0.f)
                break;
            double area = 0.0;
            // Kept vertices come three to a triangle without indices, so they are walked directly
            // in the caller's copy.
            if (command.vertexBuffer) {
                const Vertex* vertices = command.keptVertices + command.vertexStart;
                for (uint32_t i = 0; i + 2 < command.vertexCount; i += 3) {
                    const Vertex &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
                    area += clippedTriangleArea({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, shown);
                }
            } else {
                const Vertex* vertices = list.vertices.data() + command.vertexStart;
                const uint16_t* indices = list.indices.data() + command.indexStart;
                for (uint32_t i = 0; i + 2 < command.indexCount; i += 3) {
                    const Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                                 &c = vertices[indices[i + 2]];
                    area += clippedTriangleArea({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, shown);
                }
            }
            covered += area * scale;
            if (!(command.blend == BlendFunc::disabled()))
                blended += area * scale;
            break;
        }
        default:
            break;
        }
    }
    // Pixels of render targets are in the sums too, so the ratio can pass 1 even where nothing on
    // the screen overlaps.
    const double screenPixels = double(screen.viewportWidth) * double(screen.viewportHeight);
    if (screenPixels > 0.0) {
        stats.screensCovered = covered / screenPixels;
        stats.screensBlended = blended / screenPixels;
    }
}

} // namespace

Renderer::Renderer(RenderBackend* backend) : backend_(backend) {
    if (!backend_) {
        ownBackend_ = std::make_unique<NullRenderBackend>();
        backend_ = ownBackend_.get();
    }
    // A given backend becomes current; a renderer's own null backend only when there is none.
    previousBackend_ = RenderBackend::current();
    if (!previousBackend_ || !ownBackend_)
        RenderBackend::setCurrent(backend_);
    previous_ = currentRenderer;
    currentRenderer = this;
    // Gives screen_ usable values from the start, so points can be converted before the first real
    // surface size arrives.
    setSurface(int(designSize_.width), int(designSize_.height), designSize_);
}

Renderer::~Renderer() {
    // Each place is given back only while this renderer still holds it, so one that took over
    // since is left alone, and a null backend that never became current restores nothing.
    if (currentRenderer == this)
        currentRenderer = previous_;
    if (RenderBackend::current() == backend_)
        RenderBackend::setCurrent(previousBackend_);
}

Renderer* Renderer::current() {
    return currentRenderer;
}

// Fits the design size into the surface at one scale and centres it, leaving bars on the longer
// side. A 400 by 800 design on 1000 by 1000 pixels scales by min(2.5, 1.25) = 1.25, so the
// viewport is 500 by 1000 at x 250, y 0. Both design sides must be above zero, as they are
// divisors.
void Renderer::setSurface(int pixelWidth, int pixelHeight, Size designSize) {
    designSize_ = designSize;
    float scale = std::min(pixelWidth / designSize.width, pixelHeight / designSize.height);
    int w = int(std::lround(designSize.width * scale));
    int h = int(std::lround(designSize.height * scale));
    screen_.framebuffer = 0;
    screen_.pixelWidth = pixelWidth;
    screen_.pixelHeight = pixelHeight;
    screen_.viewportWidth = w;
    screen_.viewportHeight = h;
    screen_.viewportX = (pixelWidth - w) / 2;
    screen_.viewportY = (pixelHeight - h) / 2;
    screen_.world = Rect(0.f, 0.f, designSize.width, designSize.height);
}

// Window pixels count down from the top, design points up from the bottom. In a 500 by 1000
// viewport at x 250, showing 400 by 800 points, pixel (500, 200) gives (250 * 0.8, 800 * 0.8) =
// (200, 640). A pixel in the bars gives a point outside the design area. The max keeps an empty
// viewport from dividing by zero.
Vec2 Renderer::windowPixelToDesign(Vec2 pixel) const {
    float fromBottom = float(screen_.pixelHeight) - pixel.y;
    float sx = designSize_.width / float(std::max(1, screen_.viewportWidth));
    float sy = designSize_.height / float(std::max(1, screen_.viewportHeight));
    return {(pixel.x - screen_.viewportX) * sx, (fromBottom - screen_.viewportY) * sy};
}

void Renderer::beginFrame() {
    assert(!inFrame_ && "beginFrame called twice without endFrame");
    inFrame_ = true;
    frameStartNanos_ = timingNanos_();
    quadsThisFrame_ = 0;
    // The comma expression appends first and then takes the reference, which must be used before
    // the next addCommand. The push goes first because a clear acts on the current target, and
    // skipClearUnderBackdrop looks for the clear at index 1.
    RenderCommand& push = (addCommand(RenderCommand::Type::kPushTarget), list_.commands.back());
    push.target = screen_;
    // The screen's world is the bottom of the stack that pushRenderTarget and popRenderTarget grow
    // and shrink.
    targetWorlds_.assign(1, screen_.world);
    RenderCommand& clear = (addCommand(RenderCommand::Type::kClear), list_.commands.back());
    clear.clearColor = clearColor_;
}

void Renderer::endFrame() {
    assert(inFrame_ && "endFrame without beginFrame");
    if (clipDepth_ != 0 || targetDepth_ != 0) {
        logWarning("renderer: frame ended inside a clip or render target");
        clipDepth_ = 0;
        targetDepth_ = 0;
    }
    // The overlay records while the screen target is still open, so it draws on top of the frame
    // and is counted with it.
    if (overlay_)
        overlay_(*this);
    addCommand(RenderCommand::Type::kPopTarget);
    targetWorlds_.clear();
    // Goes before the occlusion pass, which may cut or drop the backdrop's quad, so that it would
    // no longer test as covering the surface.
    skipClearUnderBackdrop();
    if (opaqueUnblended_ && occlusion_ && screen_.viewportWidth > 0) {
        // A pixel of margin: a cut quad still reaches one pixel under the quad that hides the rest.
        const float pixel = screen_.world.size.width / float(screen_.viewportWidth);
        // With 400 points across 500 pixels the margin is 0.8 points.
        lastOcclusion_ = hideOccludedQuads(list_, pixel);
    } else {
        lastOcclusion_ = {};
    }
    FrameStats stats;
    execute(stats);
    inFrame_ = false;
    lastStats_ = stats;
}

void Renderer::skipClearUnderBackdrop() {
    // [push screen, clear, first draw, ...]: a first draw without blending whose first quad covers the
    // whole surface leaves nothing of the clear to see.
    auto& commands = list_.commands;
    // The caller's word that the surface is covered holds for one frame: it is read and reset
    // together. With it the clear goes without a look at the geometry.
    const bool declared = surfaceCovered_ && opaqueUnblended_;
    surfaceCovered_ = false;
    // A clear also reaches the pixels outside the viewport, so it must stay when there are bars:
    // no quad draws there.
    if (declared && commands.size() >= 2 && commands[1].type == RenderCommand::Type::kClear &&
        screen_.viewportWidth == screen_.pixelWidth && screen_.viewportHeight == screen_.pixelHeight) {
        commands.erase(commands.begin() + 1);
        return;
    }
    // A kept buffer has no indices in the list to test, so its clear stays. Requiring the draw
    // directly after the clear also means that no clip, scissor or other target is in force yet.
    if (commands.size() < 3 || commands[1].type != RenderCommand::Type::kClear ||
        commands[2].vertexBuffer != 0 ||
        commands[2].type != RenderCommand::Type::kDraw || !(commands[2].blend == BlendFunc::disabled()) ||
        commands[2].indexCount < 6 || screen_.viewportWidth != screen_.pixelWidth ||
        screen_.viewportHeight != screen_.pixelHeight)
        return;
    const RenderCommand& draw = commands[2];
    if (quadCovers(list_.vertices.data() + draw.vertexStart, list_.indices.data() + draw.indexStart,
                   screen_.world))
        commands.erase(commands.begin() + 1);
}

// Runs the recorded list at once, for targets drawn outside a frame; its statistics are dropped
// and lastStats_ keeps the last frame's.
void Renderer::flush() {
    FrameStats stats;
    execute(stats);
}

void Renderer::execute(FrameStats& stats) {
    int keptTriangles = 0;
    // Kept draws carry an indexCount but add nothing to the index array, so their triangles are
    // summed apart. A draw left without indices is not counted as a call.
    for (const RenderCommand& command : list_.commands)
        if (command.type == RenderCommand::Type::kDraw && command.indexCount > 0) {
            ++stats.drawCalls;
            if (command.vertexBuffer)
                keptTriangles += int(command.vertexCount / 3);
        }
    stats.commands = int(list_.commands.size());
    stats.triangles = int(list_.indices.size() / 3) + keptTriangles;
    stats.quads = quadsThisFrame_;
    // Clips each drawn triangle on the CPU, so it runs only when asked for, and the time it takes
    // is part of cpuMilliseconds below.
    if (countPixels_)
        countPixels(list_, screen_, stats);
    backend_->execute(list_);
    // Speaks of the last execute, so it must be read after that call.
    const RenderBackend::SamplingStats sampling = backend_->lastSamplingStats();
    stats.drawCalls += sampling.addedDrawCalls;
    if (screen_.viewportWidth > 0 && screen_.viewportHeight > 0)
        stats.screensNearest =
            sampling.nearestPixels / (double(screen_.viewportWidth) * double(screen_.viewportHeight));
    // Counts from beginFrame, or from the outermost target pushed outside a frame, so it holds the
    // recording as well as the submission.
    int64_t submitted = timingNanos_();
    stats.cpuMilliseconds = double(submitted - frameStartNanos_) / 1e6;
    // finish stalls the CPU until the GPU is done, so it is called only when timing is on. The
    // figure is the wait left after submission, not all of the GPU's work.
    if (timing_) {
        backend_->finish();
        stats.gpuMilliseconds = double(timingNanos_() - submitted) / 1e6;
    }
    // The vectors keep their capacity, so later frames of similar size need no new memory.
    list_.clear();
}

// The new command is commands.back(). Appending may move the storage, so pointers and references
// to earlier commands must not be used afterwards.
void Renderer::addCommand(RenderCommand::Type type) {
    list_.commands.emplace_back();
    list_.commands.back().type = type;
}

// Settles the state a draw is recorded with. At alpha 1 premultiplied blending writes just the
// source, so an opaque draw can go unblended with the same result. It stays blended only to extend
// a blended batch of equal state: 16 small quads (64 vertices) join, 17 do not, nor does a draw
// marked large.
DrawState Renderer::effectiveState(const DrawState& requested, uint32_t vertexCount, bool large) const {
    // Inside an alpha-threshold clip, textured draws discard the pixels under the threshold.
    DrawState state = requested;
    if (opaqueUnblended_ && state.opaque && state.blend == BlendFunc::alphaPremultiplied()) {
        const RenderCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
        const bool joinsBlendedBatch = last && last->type == RenderCommand::Type::kDraw && !last->vertexBuffer &&
                                       last->texture == state.texture && last->program == state.program &&
                                       last->param == state.param && last->blend == state.blend;
        // Joining saves a draw call; a run as large as a few quads is cheaper drawn without blending.
        if (!joinsBlendedBatch || vertexCount > kJoinVertices || large)
            state.blend = BlendFunc::disabled();
    }
    // A threshold of 1 or more means no test is wanted. Otherwise the draw's own program and param
    // are both replaced; programs without a texture stay as they are.
    if (stencilThreshold_ < 1.f && state.program && state.program->usesTexture()) {
        state.program = ShaderProgram::builtin(ShaderProgram::kAlphaTest);
        state.param = {stencilThreshold_, 0.f, 0.f, 0.f};
    }
    return state;
}

// Returns the command that vertexCount more vertices go into: the last one if it is a draw of
// equal state with room, else a new one. Looking no further back keeps the draw order, and a clip,
// scissor or target command ends a batch. The caller must append its data and raise the counts at
// once, since a batch is one unbroken stretch of both arrays.
RenderCommand* Renderer::batchFor(const DrawState& state, uint32_t vertexCount) {
    RenderCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
    // With 65532 vertices in the batch, four more would make 65536, one over the limit, so a new
    // command starts.
    bool merge = last && last->type == RenderCommand::Type::kDraw && last->vertexBuffer == 0 &&
                 last->texture == state.texture &&
                 last->program == state.program && last->param == state.param && last->blend == state.blend &&
                 last->vertexCount + vertexCount <= kMaxBatchVertices;
    if (merge)
        return last;
    addCommand(RenderCommand::Type::kDraw);
    last = &list_.commands.back();
    last->texture = state.texture;
    last->program = state.program;
    last->param = state.param;
    last->blend = state.blend;
    last->vertexStart = uint32_t(list_.vertices.size());
    last->indexStart = uint32_t(list_.indices.size());
    return last;
}

// Returns room for vertexCount vertices, which the caller fills. The pointer leads into
// list_.vertices, so it holds only until more vertices are added.
Vertex* Renderer::addTriangles(const DrawState& requested, int vertexCount, const uint16_t* indices,
                               int indexCount) {
    assert(vertexCount > 0 && uint32_t(vertexCount) <= kMaxBatchVertices);
    RenderCommand* last = batchFor(effectiveState(requested, uint32_t(vertexCount)), uint32_t(vertexCount));
    // Read before the count is raised: with 8 vertices already in the batch, index 2 is stored as
    // 10.
    uint16_t base = uint16_t(last->vertexCount);
    for (int i = 0; i < indexCount; ++i)
        list_.indices.push_back(uint16_t(base + indices[i]));
    last->vertexCount += uint32_t(vertexCount);
    last->indexCount += uint32_t(indexCount);
    size_t first = list_.vertices.size();
    list_.vertices.resize(first + size_t(vertexCount));
    return list_.vertices.data() + first;
}

// Records finished vertices. They must not lie in list_.vertices itself, since insert cannot take
// its range from the vector it grows.
void Renderer::addTriangles(const DrawState& requested, const Vertex* vertices, int vertexCount,
                            const uint16_t* indices, int indexCount) {
    assert(vertexCount > 0 && uint32_t(vertexCount) <= kMaxBatchVertices);
    RenderCommand* last = batchFor(effectiveState(requested, uint32_t(vertexCount)), uint32_t(vertexCount));
    const uint16_t base = uint16_t(last->vertexCount);
    const size_t firstIndex = list_.indices.size();
    list_.indices.resize(firstIndex + size_t(indexCount));
    uint16_t* out = list_.indices.data() + firstIndex;
    if (base == 0) {
        std::memcpy(out, indices, size_t(indexCount) * sizeof(uint16_t)); // a batch of its own
    } else {
        for (int i = 0; i < indexCount; ++i)
            out[i] = uint16_t(base + indices[i]);
    }
    last->vertexCount += uint32_t(vertexCount);
    last->indexCount += uint32_t(indexCount);
    list_.vertices.insert(list_.vertices.end(), vertices, vertices + vertexCount);
}

// Records triangles that stay in a backend buffer, so no vertices or indices enter the list.
// `kept` stands for the start of the buffer, with `first` counted from there, and must stay valid
// until the list has run, because countPixels reads through it.
void Renderer::addKeptTriangles(const DrawState& requested, unsigned buffer, const Vertex* kept, int first,
                                int count) {
    if (count <= 0)
        return;
    // A run of its own: there is nothing to batch it with, so an opaque one never needs to blend.
    DrawState state = requested;
    if (opaqueUnblended_ && state.opaque && state.blend == BlendFunc::alphaPremultiplied())
        state.blend = BlendFunc::disabled();
    // The blending is settled, so effectiveState has only the clip's alpha threshold left to
    // apply.
    state.opaque = false;
    state = effectiveState(state, uint32_t(count));
    addCommand(RenderCommand::Type::kDraw);
    RenderCommand& command = list_.commands.back();
    command.texture = state.texture;
    command.program = state.program;
    command.param = state.param;
    command.blend = state.blend;
    command.vertexBuffer = buffer;
    command.keptVertices = kept;
    command.vertexStart = uint32_t(first);
    command.vertexCount = uint32_t(count);
    // No such indices exist in the list; the number makes execute count the draw. Vertices beyond
    // a whole triangle are left out: 7 give 6.
    command.indexCount = uint32_t(count / 3 * 3);
}

// Returns room for one quad's four corners, which the caller fills in the order a, b, c, d with d
// opposite a. The pointer holds only until more vertices are added.
Vertex* Renderer::addQuad(const DrawState& requested) {
    RenderCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
    // The common case first: the same state as the batch before (which an opaque quad would join too).
    const bool sameBatch = last && last->type == RenderCommand::Type::kDraw && last->vertexBuffer == 0 &&
                           last->texture == requested.texture && last->program == requested.program &&
                           last->blend == requested.blend && last->param == requested.param &&
                           stencilThreshold_ >= 1.f && last->vertexCount + 4 <= kMaxBatchVertices;
    // A threshold under 1 may swap the program, so sameBatch is refused then and effectiveState
    // decides.
    if (!sameBatch)
        last = batchFor(effectiveState(requested, 4), 4);
    ++quadsThisFrame_;
    const uint16_t base = uint16_t(last->vertexCount);
    const size_t firstIndex = list_.indices.size();
    list_.indices.resize(firstIndex + 6);
    uint16_t* index = list_.indices.data() + firstIndex;
    // Triangles (a, b, c) and (c, b, d) share the edge from b to c, the order quadCovers tests
    // for. After 4 vertices in the batch the indices are 4 5 6 and 6 5 7.
    index[0] = base, index[1] = uint16_t(base + 1), index[2] = uint16_t(base + 2);
    index[3] = uint16_t(base + 2), index[4] = uint16_t(base + 1), index[5] = uint16_t(base + 3);
    last->vertexCount += 4;
    last->indexCount += 6;
    const size_t first = list_.vertices.size();
    list_.vertices.resize(first + 4);
    return list_.vertices.data() + first;
}

void Renderer::addQuads(const DrawState& requested, const Vertex* vertices, int quadCount) {
    if (quadCount <= 0)
        return;
    // Measured only for opaque quads, as effectiveState uses it only to choose between joining a
    // blended batch and drawing unblended.
    const bool large = requested.opaque && quadsArea(vertices, quadCount) >= kJoinArea;
    // Whether a quad is large enough for the occlusion pass to look at (from two opposite corners: exact
    // for an axis-aligned quad, which is all the pass takes).
    bool anyLarge = false;
    // Stops at the first large quad, as one is enough to mark the draw. A quad of 64 by 64 points
    // is exactly 4096 and counts.
    for (int q = 0; q < quadCount && !anyLarge; ++q) {
        const Vertex &a = vertices[q * 4], &d = vertices[q * 4 + 3];
        anyLarge = std::abs((d.x - a.x) * (d.y - a.y)) >= kOcclusionMinArea;
    }
    // Settled once for the whole run, so quads that spill into a further batch keep the same
    // blending.
    DrawState state = effectiveState(requested, uint32_t(quadCount) * 4, large);
    quadsThisFrame_ += quadCount;
    while (quadCount > 0) {
        // Asking for room for one quad means that at least one fits, so the loop always advances.
        // An empty batch holds 65535 / 4 = 16383 quads, so a run of 20000 goes as 16383 and then
        // 3617.
        RenderCommand* last = batchFor(state, 4);
        // As many quads as the batch has room for, appended in one go.
        int room = int((kMaxBatchVertices - last->vertexCount) / 4);
        int n = std::min(quadCount, room);
        size_t firstIndex = list_.indices.size();
        list_.indices.resize(firstIndex + size_t(n) * 6);
        uint16_t* index = list_.indices.data() + firstIndex;
        uint32_t base = last->vertexCount;
        for (int q = 0; q < n; ++q, base += 4, index += 6) {
            index[0] = uint16_t(base), index[1] = uint16_t(base + 1), index[2] = uint16_t(base + 2);
            index[3] = uint16_t(base + 2), index[4] = uint16_t(base + 1), index[5] = uint16_t(base + 3);
        }
        list_.vertices.insert(list_.vertices.end(), vertices, vertices + size_t(n) * 4);
        last->vertexCount += uint32_t(n) * 4;
        last->indexCount += uint32_t(n) * 6;
        // Marks every batch the run reaches, even if the large quad went into another; an earlier
        // mark in a merged batch is kept.
        last->hasLargeQuad = last->hasLargeQuad || anyLarge;
        vertices += size_t(n) * 4;
        quadCount -= n;
    }
}

// Opens a clip: the mask's draws follow, then endClipStencil, the clipped content and endClip. The
// depth is raised first, so the outermost clip is level 1 and one inside it level 2.
void Renderer::beginClip(bool inverted) {
    ++clipDepth_;
    addCommand(RenderCommand::Type::kBeginClip);
    list_.commands.back().clipLevel = clipDepth_;
    list_.commands.back().inverted = inverted;
}

void Renderer::endClipStencil() {
    assert(clipDepth_ > 0);
    addCommand(RenderCommand::Type::kEndClipStencil);
    list_.commands.back().clipLevel = clipDepth_;
}

void Renderer::endClip() {
    assert(clipDepth_ > 0);
    addCommand(RenderCommand::Type::kEndClip);
    // The level is written before the depth drops, so all three commands of a clip carry the same
    // number.
    list_.commands.back().clipLevel = clipDepth_;
    --clipDepth_;
}

// Records the rectangle as given; it is intersected with the enclosing ones when the list is read.
// Each push needs its popScissor within the same target, as countPixels keeps the scissors per
// target.
void Renderer::pushScissor(const Rect& worldRect) {
    addCommand(RenderCommand::Type::kPushScissor);
    list_.commands.back().rect = worldRect;
}

void Renderer::popScissor() {
    addCommand(RenderCommand::Type::kPopScissor);
}

void Renderer::pushRenderTarget(const RenderTargetInfo& target, bool clear, Color4F clearColor) {
    // Outside a frame the outermost target starts the clock that execute reads; inside one,
    // beginFrame's start time must stand.
    if (!inFrame_ && targetDepth_ == 0)
        frameStartNanos_ = timingNanos_();
    ++targetDepth_;
    addCommand(RenderCommand::Type::kPushTarget);
    list_.commands.back().target = target;
    targetWorlds_.push_back(target.world);
    if (clear) {
        addCommand(RenderCommand::Type::kClear);
        list_.commands.back().clearColor = clearColor;
    }
}

// Closes the innermost target. Inside a frame its commands wait for endFrame; outside one, closing
// the outermost target runs the whole list at once, nested targets included.
void Renderer::popRenderTarget() {
    assert(targetDepth_ > 0);
    --targetDepth_;
    addCommand(RenderCommand::Type::kPopTarget);
    if (!targetWorlds_.empty())
        targetWorlds_.pop_back();
    if (!inFrame_ && targetDepth_ == 0)
        flush();
}

} // namespace eng
