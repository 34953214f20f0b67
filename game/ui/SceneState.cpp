/*
 * Finds the object on screen that can describe itself and returns its state, looking through a
 * running transition to the scene coming in.
 */
#include "game/ui/SceneState.h"

#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "game/ui/Stateful.h"

namespace game {

SceneState* SceneState::loadCurrent() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        scene = transition->getInScene();
    if (!scene)
        return nullptr;
    if (auto* stateful = dynamic_cast<Stateful*>(scene)) {
        // A null state does not end the search: the children are still asked, in child order.
        if (SceneState* state = stateful->getState())
            return state;
    }
    for (const auto& child : scene->getChildren()) {
        if (auto* stateful = dynamic_cast<Stateful*>(child.get())) {
            if (SceneState* state = stateful->getState())
                return state;
        }
    }
    return nullptr;
}

} // namespace game
