#pragma once

#include "game/ui/TimedTransition.h"

namespace game {

// Nothing moves: the old scene stays on top for the duration and the switch happens at its end. With
// `showIncomingBelow` the new scene is drawn beneath the old one meanwhile, so that whatever the old
// scene fades out reveals it (the splash leaves this way); otherwise only the old scene is drawn.
class TransitionDelay : public TimedTransition {
public:
    static TransitionDelay* create(float duration, eng::Scene* incoming, bool showIncomingBelow = false);

    bool showsIncomingBelow() const { return showIncomingBelow_; }
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

protected:
    TransitionDelay() = default;
    bool isInSceneOnTop() const override { return false; }
    void showProgress(float) override {}

private:
    bool showIncomingBelow_ = false;
};

} // namespace game
