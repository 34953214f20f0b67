#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>

namespace eng {

// OpenGL ES 2 execution of the command list. Needs a current GL ES 2 context (the Application's window, or
// an offscreen EGL one) for its whole life.
class GLRenderBackend : public RenderBackend {
public:
    GLRenderBackend();
    ~GLRenderBackend() override;

    unsigned createTexture(int width, int height, PixelFormat format, const uint8_t* pixels,
                           TextureFilter filter) override;
    void setTextureFilter(unsigned texture, TextureFilter filter) override;
    void destroyTexture(unsigned texture) override;
    unsigned createFramebuffer(unsigned texture, int width, int height) override;
    void destroyFramebuffer(unsigned framebuffer) override;
    void forgetProgram(const ShaderProgram* program) override;
    unsigned createVertexBuffer(const Vertex* vertices, int count) override;
    void updateVertexBuffer(unsigned buffer, const Vertex* vertices, int count) override;
    void destroyVertexBuffer(unsigned buffer) override;
    void execute(const CommandList& list) override;
    bool readPixels(unsigned framebuffer, int x, int y, int width, int height,
                    std::vector<uint8_t>& rgba) override;
    void finish() override;
    void setNearestWhereTexelExact(bool enabled) override;
    SamplingStats lastSamplingStats() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace eng
