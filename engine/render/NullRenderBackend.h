#pragma once

#include "engine/render/RenderBackend.h"

namespace eng {

// The headless backend: hands out texture and framebuffer names without keeping pixels, executes nothing
// and remembers what the last command list asked for, so tests can count draw calls and see the batches.
class NullRenderBackend : public RenderBackend {
public:
    bool keepsPixels() const override { return false; }
    unsigned createTexture(int width, int height, PixelFormat format, const uint8_t* pixels,
                           TextureFilter filter) override;
    void setTextureFilter(unsigned texture, TextureFilter filter) override {}
    void destroyTexture(unsigned texture) override;
    unsigned createFramebuffer(unsigned texture, int width, int height) override { return ++nextName_; }
    void destroyFramebuffer(unsigned framebuffer) override {}
    void forgetProgram(const ShaderProgram* program) override {}
    unsigned createVertexBuffer(const Vertex* vertices, int count) override;
    void updateVertexBuffer(unsigned buffer, const Vertex* vertices, int count) override { ++bufferUploads_; }
    void destroyVertexBuffer(unsigned buffer) override;
    void execute(const CommandList& list) override;
    bool readPixels(unsigned framebuffer, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;

    // The commands of the last executed list and how many lists ran.
    const std::vector<RenderCommand>& lastCommands() const { return lastCommands_; }
    int executedLists() const { return executedLists_; }
    int liveTextures() const { return liveTextures_; }
    // Vertex buffers alive and how often one was filled (made or updated).
    int liveVertexBuffers() const { return liveBuffers_; }
    int vertexBufferUploads() const { return bufferUploads_; }
    int drawCalls() const;

private:
    unsigned nextName_ = 0;
    int liveTextures_ = 0;
    int liveBuffers_ = 0;
    int bufferUploads_ = 0;
    int executedLists_ = 0;
    std::vector<RenderCommand> lastCommands_;
};

} // namespace eng
