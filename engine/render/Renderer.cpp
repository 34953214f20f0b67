#include "engine/render/Renderer.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/ShaderProgram.h"

#include <cassert>
#include <cmath>

namespace eng {
namespace {

Renderer* currentRenderer = nullptr;
constexpr uint32_t kMaxBatchVertices = 65535; // 16-bit indices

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
    setSurface(int(designSize_.width), int(designSize_.height), designSize_);
}

Renderer::~Renderer() {
    if (currentRenderer == this)
        currentRenderer = previous_;
    if (RenderBackend::current() == backend_)
        RenderBackend::setCurrent(previousBackend_);
}

Renderer* Renderer::current() {
    return currentRenderer;
}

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

Vec2 Renderer::windowPixelToDesign(Vec2 pixel) const {
    float fromBottom = float(screen_.pixelHeight) - pixel.y;
    float sx = designSize_.width / float(std::max(1, screen_.viewportWidth));
    float sy = designSize_.height / float(std::max(1, screen_.viewportHeight));
    return {(pixel.x - screen_.viewportX) * sx, (fromBottom - screen_.viewportY) * sy};
}

void Renderer::beginFrame() {
    assert(!inFrame_ && "beginFrame called twice without endFrame");
    inFrame_ = true;
    frameStartNanos_ = Clock::monotonicNanos();
    quadsThisFrame_ = 0;
    RenderCommand& push = (addCommand(RenderCommand::Type::kPushTarget), list_.commands.back());
    push.target = screen_;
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
    if (overlay_)
        overlay_(*this);
    addCommand(RenderCommand::Type::kPopTarget);
    FrameStats stats;
    execute(stats);
    inFrame_ = false;
    lastStats_ = stats;
}

void Renderer::flush() {
    FrameStats stats;
    execute(stats);
}

void Renderer::execute(FrameStats& stats) {
    for (const RenderCommand& command : list_.commands)
        if (command.type == RenderCommand::Type::kDraw)
            ++stats.drawCalls;
    stats.commands = int(list_.commands.size());
    stats.triangles = int(list_.indices.size() / 3);
    stats.quads = quadsThisFrame_;
    backend_->execute(list_);
    int64_t submitted = Clock::monotonicNanos();
    stats.cpuMilliseconds = double(submitted - frameStartNanos_) / 1e6;
    if (timing_) {
        backend_->finish();
        stats.gpuMilliseconds = double(Clock::monotonicNanos() - submitted) / 1e6;
    }
    list_.clear();
}

void Renderer::addCommand(RenderCommand::Type type) {
    list_.commands.emplace_back();
    list_.commands.back().type = type;
}

DrawState Renderer::effectiveState(const DrawState& requested) const {
    // Inside an alpha-threshold clip, textured draws discard the pixels under the threshold.
    DrawState state = requested;
    if (stencilThreshold_ < 1.f && state.program && state.program->usesTexture()) {
        state.program = ShaderProgram::builtin(ShaderProgram::kAlphaTest);
        state.param = {stencilThreshold_, 0.f, 0.f, 0.f};
    }
    return state;
}

RenderCommand* Renderer::batchFor(const DrawState& state, uint32_t vertexCount) {
    RenderCommand* last = list_.commands.empty() ? nullptr : &list_.commands.back();
    bool merge = last && last->type == RenderCommand::Type::kDraw && last->texture == state.texture &&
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

Vertex* Renderer::addTriangles(const DrawState& requested, int vertexCount, const uint16_t* indices,
                               int indexCount) {
    assert(vertexCount > 0 && uint32_t(vertexCount) <= kMaxBatchVertices);
    RenderCommand* last = batchFor(effectiveState(requested), uint32_t(vertexCount));
    uint16_t base = uint16_t(last->vertexCount);
    for (int i = 0; i < indexCount; ++i)
        list_.indices.push_back(uint16_t(base + indices[i]));
    last->vertexCount += uint32_t(vertexCount);
    last->indexCount += uint32_t(indexCount);
    size_t first = list_.vertices.size();
    list_.vertices.resize(first + size_t(vertexCount));
    return list_.vertices.data() + first;
}

void Renderer::addQuads(const DrawState& requested, const Vertex* vertices, int quadCount) {
    if (quadCount <= 0)
        return;
    DrawState state = effectiveState(requested);
    quadsThisFrame_ += quadCount;
    while (quadCount > 0) {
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
        vertices += size_t(n) * 4;
        quadCount -= n;
    }
}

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
    list_.commands.back().clipLevel = clipDepth_;
    --clipDepth_;
}

void Renderer::pushScissor(const Rect& worldRect) {
    addCommand(RenderCommand::Type::kPushScissor);
    list_.commands.back().rect = worldRect;
}

void Renderer::popScissor() {
    addCommand(RenderCommand::Type::kPopScissor);
}

void Renderer::pushRenderTarget(const RenderTargetInfo& target, bool clear, Color4F clearColor) {
    if (!inFrame_ && targetDepth_ == 0)
        frameStartNanos_ = Clock::monotonicNanos();
    ++targetDepth_;
    addCommand(RenderCommand::Type::kPushTarget);
    list_.commands.back().target = target;
    if (clear) {
        addCommand(RenderCommand::Type::kClear);
        list_.commands.back().clearColor = clearColor;
    }
}

void Renderer::popRenderTarget() {
    assert(targetDepth_ > 0);
    --targetDepth_;
    addCommand(RenderCommand::Type::kPopTarget);
    if (!inFrame_ && targetDepth_ == 0)
        flush();
}

} // namespace eng
