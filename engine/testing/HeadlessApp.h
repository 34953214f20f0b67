#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Event.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class Director;
class NullRenderBackend;
class RenderBackend;
class Renderer;
class Scene;

// The engine without a window, for tests and tools: the shared director with a design area of the given
// size (and a frame of the same size in pixels), time under manual control, injected touches and keys,
// and a fresh writable directory. Only one may exist at a time. When it goes away it leaves the process as
// it found it: the director reset, the clock and the writable directory back to what they were, its
// directory removed.
class HeadlessApp {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // The touch id used by the injected single touch.
    static constexpr int kTouchId = 0;

    explicit HeadlessApp(Size designSize = {750.f, 1334.f});
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    Director& director() const { return *director_; }
    // Every frame is drawn through this renderer into the null backend, which counts what it was given.
    Renderer& renderer() const { return *renderer_; }
    NullRenderBackend& renderBackend() const { return *renderBackend_; }
    // Starts the first scene, or replaces the running one at the next frame.
    void runScene(Scene* scene);
    Scene* runningScene() const;

    // One frame of kFrameSeconds.
    void tick() { advance(kFrameSeconds); }
    // Moves the clock (wall and monotonic) forward by exactly `seconds`, one frame of kFrameSeconds at a
    // time, the last one shorter when needed, ticking the director after every step.
    void advance(double seconds);
    // Ticks `count` whole frames.
    void advanceFrames(int count);

    // Touches in design points, delivered at once with the current clock time.
    void touchDown(Vec2 point);
    void touchMove(Vec2 point);
    void touchUp(Vec2 point);
    void touchCancel();
    // Down, one frame, up.
    void tap(Vec2 point);
    // Down at `from`, then `steps` moves along the straight line to `to` with a frame before each, then
    // one more frame and up at `to`.
    void drag(Vec2 from, Vec2 to, int steps = 10);
    // Press and release of the back key.
    void pressBack();
    // Press and release of any key.
    void pressKey(KeyCode key);

    // Waits for every background worker and runs the main-thread queue, until both are empty.
    void runUntilIdle();

    // A fresh, empty directory (with a trailing slash), set as FileUtils' writable path.
    const std::string& writablePath() const { return writablePath_; }

private:
    Director* director_;
    std::unique_ptr<NullRenderBackend> renderBackend_;
    std::unique_ptr<Renderer> renderer_;
    RenderBackend* previousBackend_ = nullptr;
    std::string writablePath_;
    std::string previousWritablePath_;
    bool clockWasManual_ = false;
    double previousWall_ = 0.0;
    int64_t previousMonotonic_ = 0;
    double requestedNanos_ = 0.0;
    int64_t deliveredNanos_ = 0;
};

} // namespace eng
