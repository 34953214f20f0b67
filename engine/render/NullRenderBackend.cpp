/*
 * Replaces drawing with bookkeeping: textures, framebuffers and vertex buffers draw their names
 * from one shared counter, and counters track what is alive, uploaded and executed.
 */
#include "engine/render/NullRenderBackend.h"

namespace eng {

unsigned NullRenderBackend::createTexture(int width, int height, PixelFormat format, const uint8_t* pixels,
                                          TextureFilter filter) {
    ++liveTextures_;
    return ++nextName_;
}

// Names start at 1, so 0 means no texture and leaves the count alone.
void NullRenderBackend::destroyTexture(unsigned texture) {
    if (texture != 0)
        --liveTextures_;
}

unsigned NullRenderBackend::createVertexBuffer(const Vertex*, int) {
    ++liveBuffers_;
    ++bufferUploads_;
    return ++nextName_;
}

void NullRenderBackend::destroyVertexBuffer(unsigned buffer) {
    if (buffer != 0)
        --liveBuffers_;
}

// Copies the commands, replacing the previous list's, so drawCalls covers one list and not a
// running total.
void NullRenderBackend::execute(const CommandList& list) {
    lastCommands_ = list.commands;
    ++executedLists_;
}

// Reports success with transparent black, whatever framebuffer is asked for.
bool NullRenderBackend::readPixels(unsigned framebuffer, int x, int y, int width, int height,
                                   std::vector<uint8_t>& rgba) {
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    return true;
}

int NullRenderBackend::drawCalls() const {
    int count = 0;
    for (const RenderCommand& command : lastCommands_)
        count += command.type == RenderCommand::Type::kDraw;
    return count;
}

} // namespace eng
