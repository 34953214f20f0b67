/*
 * Sets up a slide in which both scenes move left, the new one four times as far.
 */
#include "game/ui/TransitionPushIn.h"

namespace game {

TransitionPushIn* TransitionPushIn::create(float duration, eng::Scene* incoming) {
    Motion motion;
    motion.inFrom = {1.f, 0.f};
    motion.outTo = {-0.25f, 0.f};
    return createWithMotion<TransitionPushIn>(duration, incoming, motion);
}

} // namespace game
