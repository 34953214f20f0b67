#pragma once

#include "game/ui/SlideTransition.h"

namespace game {

// The new scene moves in from the left over the old one, which stays in place.
class TransitionMoveInL : public SlideTransition {
public:
    static TransitionMoveInL* create(float duration, eng::Scene* incoming);

protected:
    friend class SlideTransition;
    TransitionMoveInL() = default;
};

} // namespace game
