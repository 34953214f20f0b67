#pragma once

#include "game/ui/SlideTransition.h"

namespace game {

// The new scene moves up from below the screen over the old one, which stays in place.
class TransitionMoveInB : public SlideTransition {
public:
    static TransitionMoveInB* create(float duration, eng::Scene* incoming);

protected:
    friend class SlideTransition;
    TransitionMoveInB() = default;
};

} // namespace game
