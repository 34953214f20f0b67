#pragma once

#include "engine/nodes/LayerColor.h"

#include <string>

namespace game {

// A first-time tip over the puzzle screen: the screen dimmed, a light behind one of the two bottom
// corner buttons (which the scene raises above the dim), a finger tapping on it and a speech bubble
// saying what it does. Touches pass through; the scene removes the tip when its button is used.
class WizardLayer : public eng::LayerColor {
public:
    enum kCorner { kBottomLeft, kBottomRight };
    static constexpr uint32_t kDimColor = 0x66000000;
    static constexpr uint32_t kTextColor = 0xFF333333;
    // The finger taps this far from the screen's side, 245 points up.
    static constexpr float kFingerInset = 102.f;
    static constexpr float kFingerY = 245.f;
    static constexpr float kBubbleY = 372.f;
    static constexpr float kBubbleMargin = 18.f;

    eng::Node* getBubble() const { return bubble_; }

protected:
    WizardLayer() = default;
    bool init(kCorner corner, const std::string& text);

private:
    eng::Node* bubble_ = nullptr; // a child
};

} // namespace game
