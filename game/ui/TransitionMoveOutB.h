#pragma once

#include "game/ui/SlideTransition.h"

namespace game {

// The old scene moves down out of the screen, uncovering the new one beneath it.
class TransitionMoveOutB : public SlideTransition {
public:
    static TransitionMoveOutB* create(float duration, eng::Scene* incoming);

protected:
    friend class SlideTransition;
    TransitionMoveOutB() = default;
};

} // namespace game
