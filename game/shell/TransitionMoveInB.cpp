/*
 * Builds a transition whose incoming scene starts at offset {0, -1} and eases out into place;
 * create returns it autoreleased, or null if initWithMotion fails.
 */
#include "game/shell/TransitionMoveInB.h"

namespace game {

TransitionMoveInB* TransitionMoveInB::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {0.f, -1.f};
    motion.easeOut = true;
    auto* transition = new TransitionMoveInB();
    if (!transition->initWithMotion(duration, incoming, motion)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

} // namespace game
