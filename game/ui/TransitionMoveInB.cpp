/*
 * Sets up a slide whose new scene starts one screen height down, with ease-out.
 */
#include "game/ui/TransitionMoveInB.h"

namespace game {

TransitionMoveInB* TransitionMoveInB::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {0.f, -1.f};
    motion.easeOut = true;
    return createWithMotion<TransitionMoveInB>(duration, incoming, motion);
}

} // namespace game
