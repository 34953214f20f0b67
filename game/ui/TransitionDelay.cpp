/*
 * Keeps the old scene on screen until the transition is finished by choosing what each visit
 * draws. The flag set in create picks between the drawing inherited from TimedTransition and the
 * old scene alone.
 */
#include "game/ui/TransitionDelay.h"

namespace game {

TransitionDelay* TransitionDelay::create(float duration, eng::Scene* incoming, bool showIncomingBelow) {
    auto* transition = new TransitionDelay();
    if (!transition->initWithDuration(duration, incoming)) {
        transition->release();
        return nullptr;
    }
    transition->showIncomingBelow_ = showIncomingBelow;
    transition->autorelease();
    return transition;
}

void TransitionDelay::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                            uint32_t parentFlags) {
    if (showIncomingBelow_ || isFinished()) {
        TimedTransition::visit(renderer, parentToWorld, parentFlags);
        return;
    }
    // Going straight to Scene::visit skips TimedTransition's own drawing, so the old scene has to
    // be visited by hand afterwards.
    eng::Scene::visit(renderer, parentToWorld, parentFlags);
    getOutScene()->visit(renderer, parentToWorld, parentFlags);
}

} // namespace game
