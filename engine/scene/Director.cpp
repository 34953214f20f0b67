/*
 * Owns the scheduler, the action manager and the event dispatcher, and drives them with the
 * running scene from tick(). A scene change is only noted in nextScene_ and carried out by
 * setNextScene() near the start of a tick, so a scene is not torn down in the middle of the timers
 * and actions that asked for it. The screen methods derive scale, viewport and input positions
 * from the frame and design sizes on each call, so nothing has to be refreshed when either
 * changes.
 */
#include "engine/scene/Director.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <cassert>

namespace eng {

Director* Director::getInstance() {
    static Director* director = new Director();
    return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    scheduleActionManager();
}

// Actions move only through this scheduled update, so pausing the scheduler in tick() holds them
// too. The captured pointer stays valid because the manager is not replaced, not even by reset().
void Director::scheduleActionManager() {
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions,
                               Scheduler::kPrioritySystem, false);
}

// --- Screen ---------------------------------------------------------------------------------------------

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
}

void Director::setDesignResolutionSize(Size points) {
    assert(!points.isEmpty() && "the design resolution needs a size");
    designSize_ = points;
}

float Director::getContentScale() const {
    if (designSize_.isEmpty() || frameSize_.isEmpty())
        return 1.f;
    // The smaller ratio makes both sides fit. A 750 x 1334 design in a 1500 x 3000 frame gives 2
    // and about 2.25, so the scale is 2 and the viewport is 1500 x 2668 with bars of 166 pixels
    // below and above.
    return std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Rect Director::getViewport() const {
    float scale = getContentScale();
    Size shown = designSize_ * scale;
    return {(frameSize_.width - shown.width) * 0.5f, (frameSize_.height - shown.height) * 0.5f, shown.width,
            shown.height};
}

Vec2 Director::convertWindowToDesign(Vec2 windowPixels) const {
    Rect viewport = getViewport();
    float scale = getContentScale();
    float fromBottom = frameSize_.height - windowPixels.y;
    // In that example pixel (750, 1500) becomes (375, 667), the middle of the design. A position
    // on a bar comes out outside the design area.
    return {(windowPixels.x - viewport.minX()) / scale, (fromBottom - viewport.minY()) / scale};
}

// --- Scenes ---------------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene needs a scene");
    assert(!runningScene_ && "a scene is running already: use replaceScene");
    nextScene_ = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene needs a scene");
    if (!runningScene_ && !nextScene_) {
        runWithScene(scene);
        return;
    }
    // A later call before the next tick takes the place of this scene.
    nextScene_ = scene;
}

void Director::setNextScene() {
    RefPtr<Scene> outgoing = runningScene_;
    RefPtr<Scene> incoming = std::move(nextScene_);
    // Cleared before any scene callback runs, so a replaceScene called from one is kept for the
    // next tick.
    nextScene_ = nullptr;
    if (!incoming || incoming == outgoing)
        return;
    auto* outgoingTransition = dynamic_cast<TransitionScene*>(outgoing.get());
    bool incomingIsTransition = dynamic_cast<TransitionScene*>(incoming.get()) != nullptr;
    // A finished transition has already brought its incoming scene in.
    bool alreadyEntered = outgoingTransition && outgoingTransition->getInScene() == incoming;

    // A transition takes the outgoing scene away itself, at its end.
    if (outgoing && !incomingIsTransition) {
        outgoing->onExitTransitionDidStart();
        outgoing->onExit();
        outgoing->cleanup();
    }
    // Set before onEnter, so the incoming scene already finds itself as the running one. The local
    // reference keeps the outgoing scene alive until this method returns.
    runningScene_ = incoming;
    if (!alreadyEntered) {
        incoming->onEnter();
        incoming->onEnterTransitionDidFinish();
    }
}

// --- Frame loop -----------------------------------------------------------------------------------------

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

void Director::performInMainThread(std::function<void()> function) {
    MainThreadQueue::shared().post(std::move(function));
}

void Director::tick(float dt) {
    deltaTime_ = dt;
    // Drained before the scene check, so a posted function that calls replaceScene takes effect in
    // this same tick.
    MainThreadQueue::shared().drain();
    if (nextScene_)
        setNextScene();
    if (!paused_)
        scheduler_->update(dt);
    if (renderer_ && runningScene_) {
        renderer_->beginFrame();
        runningScene_->visit(*renderer_, AffineTransform::identity(), 0);
        renderer_->endFrame();
    }
    ++frames_;
    // Drained last, so objects autoreleased during the frame last until it has been drawn.
    AutoreleasePool::main().drain();
}

void Director::reset() {
    nextScene_ = nullptr;
    if (RefPtr<Scene> scene = std::move(runningScene_)) {
        runningScene_ = nullptr;
        scene->onExitTransitionDidStart();
        scene->onExit();
        scene->cleanup();
    }
    eventDispatcher_->cancelAllTouches();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    actionManager_->removeAllActions();
    scheduler_->unscheduleAll();
    // unscheduleAll also dropped the action manager's update; without this, actions added later
    // would not move.
    scheduleActionManager();
    renderer_ = nullptr;
    frameSize_ = designSize_ = {kDefaultDesignWidth, kDefaultDesignHeight};
    paused_ = false;
    frames_ = 0;
    deltaTime_ = 0.f;
}

} // namespace eng
