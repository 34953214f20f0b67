/*
 * Sets up a slide that takes the old scene down one screen height, above the new one.
 */
#include "game/ui/TransitionMoveOutB.h"

namespace game {

TransitionMoveOutB* TransitionMoveOutB::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.outTo = {0.f, -1.f};
    motion.inOnTop = false;
    return createWithMotion<TransitionMoveOutB>(duration, incoming, motion);
}

} // namespace game
