#pragma once

namespace eng {

// What one frame cost: filled in by the renderer when the frame's commands have run.
struct FrameStats {
    int drawCalls = 0;
    int quads = 0;
    int triangles = 0;
    int commands = 0;
    double cpuMilliseconds = 0.0; // from beginFrame until the commands were submitted
    double gpuMilliseconds = 0.0; // waiting for the GPU to finish (only while timing is on)
    // Only while pixel counting is on: the pixels the frame's triangles cover (clipped to their target,
    // overdraw counted every time), the part of them drawn with blending, both in screens (the window's
    // viewport's pixel count); and the clears of a target that ran.
    double screensCovered = 0.0;
    double screensBlended = 0.0;
    int clears = 0;
    // The pixels drawn texel for pixel with nearest sampling where their texture filters linearly, in
    // screens (backends that run no GL leave it 0).
    double screensNearest = 0.0;
};

} // namespace eng
