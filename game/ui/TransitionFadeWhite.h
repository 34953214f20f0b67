#pragma once

#include "engine/base/RefPtr.h"
#include "game/ui/TimedTransition.h"

namespace eng {
class LayerColor;
}

namespace game {

// A fade through white: over the first half a white layer covers the old scene, at the middle the new
// scene takes its place, and over the second half the white clears from it. While the white is wholly
// opaque it is drawn alone.
class TransitionFadeWhite : public TimedTransition {
public:
    static TransitionFadeWhite* create(float duration, eng::Scene* incoming);

    // The white cover's opacity now (0 to 255).
    uint8_t getCoverOpacity() const;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
               uint32_t parentFlags) override;

protected:
    TransitionFadeWhite() = default;
    bool initFade(float duration, eng::Scene* incoming);
    void showProgress(float progress) override;

private:
    eng::RefPtr<eng::LayerColor> cover_;
};

} // namespace game
