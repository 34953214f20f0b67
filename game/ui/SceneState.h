#pragma once

#include "engine/base/Ref.h"
#include "game/ui/TransitionStyle.h"

namespace eng {
class Scene;
}

namespace game {

// How to rebuild one screen of the navigation history, with the transition that left it (used in
// reverse on the way back).
class SceneState : public eng::Ref {
public:
    kTransitionStyle style = kTransitionNone;
    float duration = 0.f;

    // A new scene equal to the saved screen (autoreleased); null when it cannot be rebuilt.
    virtual eng::Scene* restore() = 0;

    // The state of the running screen: the running scene when it is Stateful, otherwise the first of its
    // direct children that is; null when none is. During a transition the incoming scene counts.
    static SceneState* loadCurrent();

protected:
    SceneState() = default;
};

} // namespace game
