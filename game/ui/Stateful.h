#pragma once

namespace game {

class SceneState;

// A scene, or a node directly inside the running scene, that can describe itself for the navigation
// history.
class Stateful {
public:
    virtual ~Stateful() = default;
    // A new state (autoreleased) from which the screen can be rebuilt.
    virtual SceneState* getState() = 0;
};

} // namespace game
