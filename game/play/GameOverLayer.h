#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace game {

class GameScene;
class KPQButton;

// What follows a solved puzzle, over the play scene and under the zoomed picture. So far it offers one way
// on: a "CONTINUE" button that fades in once the picture has zoomed and leaves the scene; the hint and
// preview buttons fade away.
class GameOverLayer : public eng::Node {
public:
    static constexpr int kZOrder = 121;
    static constexpr float kButtonDelay = 0.6f;
    static constexpr float kButtonY = 200.f;

    // Adds the layer to the scene.
    static GameOverLayer* create(GameScene* scene);

    KPQButton* getContinueButton() const { return continueButton_.get(); }

protected:
    GameOverLayer() = default;
    bool init(GameScene* scene);

private:
    void onContinue();

    GameScene* scene_ = nullptr; // the parent
    eng::RefPtr<KPQButton> continueButton_;
    bool continued_ = false;
};

} // namespace game
