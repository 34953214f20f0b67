/*
 * Collects a time and a set of drawing figures per frame, then turns them into a text summary or a
 * per-frame log. addFrame() fills two parallel lists, which report() and writeFrameLog() read
 * without changing. Memory figures appear in the summary only after setMemory() was called.
 */
#include "host/desktop/Timedemo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {

// Both lists grow together; writeFrameLog() uses one index for the two.
void Timedemo::addFrame(double milliseconds, const eng::FrameStats& stats) {
    times_.push_back(milliseconds);
    stats_.push_back(stats);
}

double Timedemo::percentile(double p) const {
    if (times_.empty())
        return 0.0;
    // Sorts a copy, because the log needs the times in frame order.
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    // With 10 frames, p = 95 gives 9.5, rounded up to rank 10, index 9; p = 50 gives rank 5, index
    // 4. p = 0 gives rank 0, which the clamp lifts to 1 so the index does not wrap below zero.
    const double rank = std::ceil(p / 100.0 * double(sorted.size()));
    const size_t index = size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[index];
}

std::string Timedemo::report(const std::string& title) const {
    // At least 1, so a report without frames shows zeros instead of dividing by zero.
    const double n = std::max<double>(1.0, double(stats_.size()));
    double draws = 0, quads = 0, covered = 0, blended = 0, clears = 0, nearest = 0;
    int maxDraws = 0, maxQuads = 0;
    double maxCovered = 0, maxBlended = 0;
    for (const auto& s : stats_) {
        draws += s.drawCalls;
        quads += s.quads;
        covered += s.screensCovered;
        blended += s.screensBlended;
        clears += s.clears;
        nearest += s.screensNearest;
        maxDraws = std::max(maxDraws, s.drawCalls);
        maxQuads = std::max(maxQuads, s.quads);
        maxCovered = std::max(maxCovered, s.screensCovered);
        maxBlended = std::max(maxBlended, s.screensBlended);
    }
    char text[800];
    // Output is cut to the buffer's 800 bytes, so a very long title costs the last lines. The
    // maximum time is percentile(100), the last of the sorted times.
    std::snprintf(text, sizeof text,
                  "timedemo %s: %zu frames\n"
                  "  frame time ms   p50 %.2f  p95 %.2f  p99 %.2f  max %.2f\n"
                  "  draw calls      mean %.1f  max %d\n"
                  "  quads           mean %.0f  max %d\n"
                  "  screens covered mean %.2f  max %.2f\n"
                  "  screens blended mean %.2f  max %.2f\n"
                  "  clears          mean %.2f\n"
                  "  screens nearest mean %.2f (drawn texel for pixel from linear textures)\n",
                  title.c_str(), times_.size(), percentile(50), percentile(95), percentile(99), percentile(100),
                  draws / n, maxDraws, quads / n, maxQuads, covered / n, maxCovered, blended / n, maxBlended,
                  clears / n, nearest / n);
    std::string result = text;
    if (hasMemory_) {
        std::snprintf(text, sizeof text, "  textures MB     %.1f in the texture cache at the last frame\n",
                      double(textureBytes_) / (1024.0 * 1024.0));
        result += text;
        for (const eng::TextureCache::Entry& texture : textures_) {
            // A 256x256 texture at 4 bytes a pixel is exactly 256 * 1024 bytes and is listed.
            // Smaller ones are left out here but textureBytes_ is printed as it was given.
            if (texture.bytes < 256 * 1024)
                continue;
            std::snprintf(text, sizeof text, "    %5.2f  %4dx%-4d  %s\n", double(texture.bytes) / (1024.0 * 1024.0),
                          texture.width, texture.height, texture.key.c_str());
            result += text;
        }
        result += memory_.report();
    }
    return result;
}

bool Timedemo::writeFrameLog(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // The column names must keep the order of the values printed below.
    std::fprintf(file, "frame ms cpu_ms gpu_ms draws quads covered blended nearest\n");
    for (size_t i = 0; i < times_.size(); ++i) {
        const eng::FrameStats& s = stats_[i];
        std::fprintf(file, "%zu %.3f %.3f %.3f %d %d %.3f %.3f %.3f\n", i, times_[i], s.cpuMilliseconds,
                     s.gpuMilliseconds, s.drawCalls, s.quads, s.screensCovered, s.screensBlended,
                     s.screensNearest);
    }
    // Buffered text may reach the disk only on closing, so a failure there counts as a failed
    // write.
    return std::fclose(file) == 0;
}

} // namespace desktop
