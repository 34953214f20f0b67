/*
 * Builds a transition that moves the outgoing scene a full unit to {1, 0} while the incoming one,
 * underneath, travels just a quarter from {-0.25, 0}.
 */
#include "game/shell/TransitionPopOut.h"

namespace game {

TransitionPopOut* TransitionPopOut::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {-0.25f, 0.f};
    motion.outTo = {1.f, 0.f};
    motion.inOnTop = false;
    auto* transition = new TransitionPopOut();
    if (!transition->initWithMotion(duration, incoming, motion)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

} // namespace game
