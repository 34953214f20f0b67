#pragma once

#include "engine/app/Application.h"
#include "engine/base/Color.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The process-wide hidden window for render tests (SDL_VIDEODRIVER=offscreen: EGL on Mesa, no display).
// Its design size equals its pixel size, so design points and pixels coincide.
class OffscreenGL {
public:
    // The shared window, resized to width x height pixels and cleared of cached textures; null (and a
    // failed test) when no GL ES 2 context can be made.
    static eng::Application* open(int width = 256, int height = 256);

    // Reads back the last frame; a pixel's colour with y counted from the bottom as design points are.
    static eng::Image capture();
    // Draws `root` as one frame of `app`'s renderer and reads it back.
    static eng::Image render(eng::Application& app, eng::Node& root);
    // A frame of `root` as drawn: the window's lower left width x height pixels as read back (bottom row
    // first) and the frame's statistics.
    struct DrawnFrame {
        std::vector<uint8_t> pixels;
        eng::FrameStats stats;
    };
    // Draws `root` as one frame of `app`'s renderer; `afterMagenta` draws a magenta frame before it and
    // clears to black, so that a clear the frame skips where nothing covers the screen shows.
    static DrawnFrame drawFrame(eng::Application& app, eng::Node& root, int width, int height,
                                bool afterMagenta = false);
    static eng::Color4B pixelAt(const eng::Image& frame, int x, int yFromBottom);
    // The pixels of a node's box (its content size, in world space) within the frame that `match` accepts.
    static int countInBox(const eng::Image& frame, const eng::Node& node,
                          const std::function<bool(eng::Color4B)>& match);

    // Draws `root` on a width x height screen, larger than the window, with `app`'s renderer: tile by
    // tile of the window's 256 x 256 framebuffer, shifted and put together, top row first as read back.
    // An empty image (and a failed test) when a tile cannot be read.
    static eng::Image renderScreen(eng::Application& app, eng::Node& root, int width, int height);
    // With TESSALY_SHOT_DIR set, writes the frame there as "NAME.png" to look at (a failed write fails
    // the test); otherwise does nothing.
    static void keepShot(const eng::Image& frame, const std::string& name);
};

// Colours within `tolerance` per channel.
bool nearColor(eng::Color4B actual, eng::Color4B expected, int tolerance = 3);

} // namespace testsupport
