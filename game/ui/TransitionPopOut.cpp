/*
 * Sets up a slide in which both scenes move right, the old one four times as far.
 */
#include "game/ui/TransitionPopOut.h"

namespace game {

TransitionPopOut* TransitionPopOut::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {-0.25f, 0.f};
    motion.outTo = {1.f, 0.f};
    motion.inOnTop = false;
    return createWithMotion<TransitionPopOut>(duration, incoming, motion);
}

} // namespace game
