#pragma once

#include "game/ui/SlideTransition.h"

namespace game {

// The new scene enters from the right edge, moving left by the screen width, while the old one moves
// left by a quarter of the width.
class TransitionPushIn : public SlideTransition {
public:
    static TransitionPushIn* create(float duration, eng::Scene* incoming);

protected:
    friend class SlideTransition;
    TransitionPushIn() = default;
};

} // namespace game
