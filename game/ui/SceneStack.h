#pragma once

#include "engine/base/RefPtr.h"
#include "game/ui/SceneState.h"
#include "game/ui/TransitionStyle.h"

#include <functional>
#include <utility>
#include <vector>

namespace eng {
class Node;
class Scene;
}

namespace game {

// The navigation history: for every screen the player left by a push, a retained SceneState from which
// it is rebuilt on the way back. The single instance is globalStack; the operations are static. Main
// thread.
class SceneStack {
public:
    // The tag and z-order of the waiting overlay, which follows the player onto a pushed screen.
    static constexpr int kWaitingDialogTag = 888;
    static constexpr int kWaitingDialogZOrder = 998;
    // Unwinding to home ends with a pop-out of this length, as does back() with an empty history.
    static constexpr float kUnwindSeconds = 0.15f;
    static constexpr float kRestartSeconds = 0.3f;

    // Builds a new home scene (autoreleased) for the unwinding operations and for back() with an empty
    // history; the home scene installs it at start-up. The scene it makes should implement HomeNavigation.
    using HomeFactory = std::function<eng::Scene*()>;
    static void setHomeFactory(HomeFactory factory);

    static SceneStack globalStack;

    // Remembers the running screen (when it can describe itself; otherwise the newest remembered screen
    // takes over this transition for the way back) and shows `scene`.
    static void push(eng::Scene* scene, kTransitionStyle style, float seconds);
    template <typename T, typename... Args>
    static T* push(kTransitionStyle style, float seconds, Args&&... args) {
        T* scene = T::create(std::forward<Args>(args)...);
        if (scene)
            push(scene, style, seconds);
        return scene;
    }
    // Returns to the previous screen: with style kTransitionNone the reverse of the transition that left
    // it. With an empty history it shows a new home scene. False only when there is nothing to show.
    static bool back(kTransitionStyle style = kTransitionNone, float seconds = 0.f);
    // Shows `scene` in place of the running one, without remembering either (the first scene when none runs).
    static void replaceRunning(eng::Scene* scene);
    // The back key on `scene` (released, while it is on screen) leads back() to the previous screen.
    static void backOnBackKey(eng::Node* scene);
    // Unwinds to the oldest remembered screen (a new home scene when there is none).
    static void backToRoot();
    static void backToHot();
    static void backToPetHome();
    // Forgets the newest remembered screen.
    static void removeTop();
    // Rebuilds the running screen (after a language change); nothing when it cannot describe itself.
    static void restart();

    // The newest state, removed from the history and autoreleased; null when empty.
    static SceneState* pop();
    static SceneState* top();
    // Retains and appends.
    static void push(SceneState* state);
    static size_t size();
    static void clear();

private:
    static void show(eng::Scene* scene, kTransitionStyle style, float seconds);
    static eng::Scene* createHome();

    std::vector<eng::RefPtr<SceneState>> states_;
    HomeFactory homeFactory_;
};

} // namespace game
