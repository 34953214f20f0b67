#pragma once

#include <cstdint>

namespace eng {
class Scene;
}

namespace game {

// How a scene replaces the running one.
enum kTransitionStyle : int32_t {
    kTransitionNone = 0,       // at once
    kTransitionFade = 1,       // through white
    kTransitionDelay = 2,      // the old scene stays on top for the duration
    kTransitionDelayBelow = 3, // the same, with the incoming scene drawn below
    kTransitionMoveInL = 4,    // the new scene moves in from the left
    kTransitionPushIn = 5,
    kTransitionPopOut = 6,
    kTransitionMoveInB = 7, // the new scene moves in from the bottom
    kTransitionMoveOutB = 8 // the old scene moves out to the bottom
};

// The style that undoes `style` on the way back: move-in-left and push-in go back by push-in and pop-out,
// move-in-bottom and move-out-bottom undo each other, the rest are their own reverse.
kTransitionStyle getReverseStyle(kTransitionStyle style);
// The transition scene of `style` over `scene`, or `scene` itself for kTransitionNone and any value
// outside the table.
eng::Scene* createTransition(kTransitionStyle style, float seconds, eng::Scene* scene);

} // namespace game
