#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Runs the frame loop: the running scene, the scheduler with its timers and actions, input dispatch and
// drawing. The screen is described in design points: the design area is scaled to fit the frame whole
// and centred, with bars on the two sides that do not fit ("show all"). Main thread only, except
// performInMainThread.
class Director {
public:
    static constexpr float kDefaultDesignWidth = 750.f;
    static constexpr float kDefaultDesignHeight = 1334.f;

    // The shared director, made on first use.
    static Director* getInstance();

    // --- Screen ---------------------------------------------------------------------------------------
    // The window's drawable size in pixels.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(Size points);
    Size getDesignResolutionSize() const { return designSize_; }
    // The design area in points: everything of it is visible under "show all".
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Pixels per design point.
    float getContentScale() const;
    // Where the design area lies in the frame, in pixels from the lower-left corner.
    Rect getViewport() const;
    // A window position in pixels (origin top left, y down) in design points (origin lower left, y up).
    Vec2 convertWindowToDesign(Vec2 windowPixels) const;

    // --- Drawing --------------------------------------------------------------------------------------
    // Null draws nothing (the scene graph is still updated).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // --- Scenes ---------------------------------------------------------------------------------------
    // Starts the first scene at once.
    void runWithScene(Scene* scene);
    // Switches at the start of the next tick: the outgoing scene exits and is cleaned up, then the
    // incoming one enters. A transition scene is itself the incoming scene.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }
    // The scene replaceScene will switch to, or null.
    Scene* getNextScene() const { return nextScene_.get(); }

    // --- Frame loop -----------------------------------------------------------------------------------
    // Stops timers and actions; the main-thread queue, input and drawing go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Runs `function` on the main thread at the start of a coming frame. Safe from any thread.
    void performInMainThread(std::function<void()> function);
    // One frame: drain the main-thread queue, switch scenes, run timers and actions, draw, drain the
    // autorelease pool.
    void tick(float dt);
    uint64_t getTotalFrames() const { return frames_; }
    // The dt of the frame being run or last run.
    float getDeltaTime() const { return deltaTime_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Ends the running scene and forgets every scene, timer, action, listener and setting, as if the
    // director were new. Tests use it to stay independent.
    void reset();

private:
    Director();
    ~Director() = delete;
    void setNextScene();
    void scheduleActionManager();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Renderer* renderer_ = nullptr;
    RefPtr<Scene> runningScene_;
    RefPtr<Scene> nextScene_;
    Size frameSize_{kDefaultDesignWidth, kDefaultDesignHeight};
    Size designSize_{kDefaultDesignWidth, kDefaultDesignHeight};
    bool paused_ = false;
    uint64_t frames_ = 0;
    float deltaTime_ = 0.f;
};

} // namespace eng
