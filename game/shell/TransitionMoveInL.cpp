/*
 * Builds a transition whose incoming scene starts at offset {-1, 0} and eases out into place;
 * create returns it autoreleased, or null if initWithMotion fails.
 */
#include "game/shell/TransitionMoveInL.h"

namespace game {

TransitionMoveInL* TransitionMoveInL::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {-1.f, 0.f};
    motion.easeOut = true;
    auto* transition = new TransitionMoveInL();
    if (!transition->initWithMotion(duration, incoming, motion)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

} // namespace game
