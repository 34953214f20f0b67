#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Node;
} // namespace eng

namespace game {

class GameScene;

// What follows a solved puzzle, over the play scene and under the zoomed picture. So far it offers one way
// on: a "CONTINUE" button that fades in once the picture has zoomed and leaves the scene.
class GameOverLayer : public eng::Node {
public:
    static constexpr int kZOrder = 121;
    static constexpr float kButtonDelay = 0.6f;
    static constexpr float kButtonY = 200.f;

    // Adds the layer to the scene.
    static GameOverLayer* create(GameScene* scene);

    eng::Node* getContinueButton() const { return continueButton_.get(); }
    // The continue button's action.
    void onContinue();

    void onEnter() override;
    void onExit() override;

protected:
    GameOverLayer() = default;
    bool init(GameScene* scene);

private:
    GameScene* scene_ = nullptr; // the parent
    eng::RefPtr<eng::Node> continueButton_;
    eng::RefPtr<eng::EventListenerTouchOneByOne> listener_;
    bool continued_ = false;
};

} // namespace game
