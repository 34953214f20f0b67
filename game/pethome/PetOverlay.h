#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace game {

class KPQButton;

// The frame of the dog's full-screen overlays (the kitchen, the bus stop): a screen-sized widget that
// swallows every touch, its background picture covering the screen, the coin badge at the top right, the
// back button at the top left when asked for, and the short fade that takes it away.
class PetOverlay : public eng::Widget {
public:
    static constexpr int kZControls = 30;
    static constexpr float kFadeSeconds = 0.15f;

    // The scale the background is drawn at (it covers the screen, centred).
    float getBackgroundScale() const { return backgroundScale_; }
    eng::Size getBackgroundSize() const { return backgroundSize_; }

protected:
    PetOverlay() = default;
    bool initOverlay(const std::string& background);
    // The back button "topic/btn_back.png": the click sound, then `onBack`.
    KPQButton* addBackButton(std::function<void()> onBack);
    // Stops taking touches, fades out and removes itself.
    void fadeAway();
    bool onTouchBegan(eng::Touch* touch) override;

private:
    float backgroundScale_ = 1.f;
    eng::Size backgroundSize_;
};

} // namespace game
