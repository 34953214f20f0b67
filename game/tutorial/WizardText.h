#pragma once

#include "engine/nodes/Scale9Sprite.h"

#include <string>

namespace eng {
class Label;
}

namespace game {

// The story's caption: white bold text, wrapped and centred, on a translucent rounded panel that fits it.
class WizardText : public eng::Scale9Sprite {
public:
    static constexpr float kFontSize = 32.f;
    static constexpr float kWrapWidth = 550.f;
    // The panel is the label's size plus this.
    static constexpr float kPadX = 96.f, kPadY = 48.f;

    static WizardText* create(const std::string& text);

    eng::Label* getLabel() const { return label_; }

protected:
    WizardText() = default;
    bool init(const std::string& text);

private:
    eng::Label* label_ = nullptr;
};

} // namespace game
