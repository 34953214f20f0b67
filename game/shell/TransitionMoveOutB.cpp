/*
 * Builds a transition whose outgoing scene moves off to {0, -1}, with inOnTop false so that it
 * stays above the incoming scene it uncovers.
 */
#include "game/shell/TransitionMoveOutB.h"

namespace game {

TransitionMoveOutB* TransitionMoveOutB::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.outTo = {0.f, -1.f};
    motion.inOnTop = false;
    auto* transition = new TransitionMoveOutB();
    if (!transition->initWithMotion(duration, incoming, motion)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

} // namespace game
