#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Sprite.h"
#include "engine/ui/Widget.h"

#include <cstdint>

namespace game {

// One piece-mask colour of the cutting panel, 80 x 80: the tile "mask/m_%d.png"; pressed, it sinks by
// 5 points. Its tag is the mask colour.
class MaskBtton : public eng::Widget {
public:
    static constexpr float kSize = 80.f;
    static constexpr float kPressSeconds = 0.1f;

    static MaskBtton* create(uint8_t mask);
    uint8_t getMask() const { return mask_; }

protected:
    MaskBtton() = default;
    void onPressStateChanged(bool highlighted) override;

private:
    uint8_t mask_ = 0;
    eng::RefPtr<eng::Sprite> inner_;
};

} // namespace game
