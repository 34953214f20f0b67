#pragma once

#include "game/play/WizardLayer.h"

namespace game {

// The tip "CLICK TO REVEAL THE CLUE", beside the preview button.
class PreviewWizardLayer : public WizardLayer {
public:
    static PreviewWizardLayer* create();

protected:
    PreviewWizardLayer() = default;
};

} // namespace game
