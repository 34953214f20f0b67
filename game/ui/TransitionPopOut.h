#pragma once

#include "game/ui/SlideTransition.h"

namespace game {

// The way back from a push: the new scene starts a quarter width to the left and moves right by a
// quarter width while the old one, on top, moves right by the full width.
class TransitionPopOut : public SlideTransition {
public:
    static TransitionPopOut* create(float duration, eng::Scene* incoming);

protected:
    friend class SlideTransition;
    TransitionPopOut() = default;
};

} // namespace game
