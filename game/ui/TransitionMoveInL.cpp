/*
 * Sets up a slide whose new scene starts one screen width left, with ease-out.
 */
#include "game/ui/TransitionMoveInL.h"

namespace game {

TransitionMoveInL* TransitionMoveInL::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {-1.f, 0.f};
    motion.easeOut = true;
    return createWithMotion<TransitionMoveInL>(duration, incoming, motion);
}

} // namespace game
