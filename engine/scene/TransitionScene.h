#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace eng {

// The base of animated scene switches. Passed to Director::replaceScene, it takes the place of the
// running scene (the outgoing one) for `duration` seconds while both scenes are drawn and updated; a
// subclass animates them from onEnter and calls finish() when done, which makes the incoming scene the
// running one. Input is held back while a transition runs.
//
// Callback order: when the transition enters, the outgoing scene's onExitTransitionDidStart and the
// incoming scene's onEnter; when it ends, the outgoing scene's onExit, the incoming scene's
// onEnterTransitionDidFinish, then the outgoing scene's cleanup. A transition replaced before it
// finished takes both scenes away with it.
class TransitionScene : public Scene {
public:
    // Null when `incoming` is null.
    static TransitionScene* create(float duration, Scene* incoming);

    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }

    // Puts both scenes back to rest (the outgoing one hidden) and hands over to the incoming scene at the
    // next tick. Only the first call counts.
    void finish();

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* incoming);
    // Which scene is drawn on top; the incoming one by default.
    virtual bool isInSceneOnTop() const { return true; }

private:
    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.f;
    bool finished_ = false;
};

} // namespace eng
