#pragma once

namespace eng {

// Draws a frame. The director brackets the visit of the running scene with beginFrame and endFrame;
// nodes add their drawing to the renderer during the visit. Backends: OpenGL ES 2 and a null one for
// headless runs, which performs the same visit without touching a GPU.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
};

} // namespace eng
