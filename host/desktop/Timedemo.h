#pragma once

#include "engine/platform/MemoryUsage.h"
#include "engine/render/FrameStats.h"
#include "engine/render/TextureCache.h"

#include <string>
#include <vector>

namespace desktop {

// The figures of a timed replay (--replay FILE --timedemo): each frame's time and what it drew, summed
// up as percentiles and averages.
class Timedemo {
public:
    void addFrame(double milliseconds, const eng::FrameStats& stats);
    size_t frameCount() const { return times_.size(); }
    // The memory at the last frame, with the window still open; the report adds it with the peak.
    // `textures` names the cached textures, largest first; the report lists those of 256 kB or more.
    void setMemory(const eng::MemoryUsage& memory, size_t textureBytes,
                   std::vector<eng::TextureCache::Entry> textures = {}) {
        memory_ = memory;
        textureBytes_ = textureBytes;
        textures_ = std::move(textures);
        hasMemory_ = true;
    }

    // The nearest-rank percentile `p` (0..100) of the frame times; 0 without frames.
    double percentile(double p) const;

    // Several lines: frame times (p50, p95, p99, max), draw calls and quads (mean and max), the screens
    // covered and blended per frame (mean and max), clears per frame; the memory when it was set.
    std::string report(const std::string& title) const;
    // One line per frame (its number from 0, time, CPU and GPU wait in ms, draw calls, quads, screens
    // covered, blended and sampled nearest), a header line first; false when the file cannot be written.
    bool writeFrameLog(const std::string& path) const;

private:
    std::vector<double> times_;
    std::vector<eng::FrameStats> stats_;
    eng::MemoryUsage memory_;
    size_t textureBytes_ = 0;
    std::vector<eng::TextureCache::Entry> textures_;
    bool hasMemory_ = false;
};

} // namespace desktop
