#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Widget.h"

#include <cstdint>

namespace game {

// One colour of the palette panel, 80 x 80: the cell of the colour (the eraser for 0) over a soft
// shadow; pressed, the cell sinks onto its shadow. Its tag is the colour.
class ColorButton : public eng::Widget {
public:
    static constexpr float kSize = 80.f;
    static constexpr float kPressSeconds = 0.1f;

    static ColorButton* create(uint8_t color);
    uint8_t getColor() const { return color_; }
    eng::Sprite* getInner() const { return inner_.get(); }

protected:
    ColorButton() = default;
    void onPressStateChanged(bool highlighted) override;

private:
    uint8_t color_ = 0;
    eng::RefPtr<eng::Sprite> inner_;
};

} // namespace game
