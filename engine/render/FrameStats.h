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
};

} // namespace eng
