#pragma once

#include "game/ui/KPQButton.h"

namespace game {

// The story's NEXT button at the lower right: a white capsule with the blue text and arrow, a pixel hand
// pressing it above, and a touch area larger than the button (20 points more to the sides and below, 80
// above, where the hand is).
class WizardNextButton : public KPQButton {
public:
    static constexpr float kWidth = 332.f;
    static constexpr float kHeight = 74.f;
    static constexpr float kRightMargin = 30.f;
    static constexpr float kBottomMargin = 128.f;
    static constexpr float kFadeSeconds = 0.3f;

    static WizardNextButton* create();

    // Transparent now, fading in over 0.3 s after `seconds`.
    void fadeInDelay(float seconds);

protected:
    WizardNextButton() = default;
    bool init();
};

} // namespace game
