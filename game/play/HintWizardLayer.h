#pragma once

#include "game/play/WizardLayer.h"

namespace game {

// The tip "USE HINTS WHEN STUCK", beside the hint button.
class HintWizardLayer : public WizardLayer {
public:
    static HintWizardLayer* create();

protected:
    HintWizardLayer() = default;
};

} // namespace game
