/*
 * Swaps two scenes behind a white layer whose opacity rises to the middle of the transition and
 * falls after it. showProgress sets the scenes' visibility and the layer's opacity, and visit
 * reads that opacity to decide whether the scenes need drawing at all.
 */
#include "game/ui/TransitionFadeWhite.h"

#include "engine/nodes/LayerColor.h"

#include <cmath>

namespace game {

TransitionFadeWhite* TransitionFadeWhite::create(float duration, eng::Scene* incoming) {
    auto* transition = new TransitionFadeWhite();
    if (!transition->initFade(duration, incoming)) {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

bool TransitionFadeWhite::initFade(float duration, eng::Scene* incoming) {
    if (!initWithDuration(duration, incoming))
        return false;
    // The cover is not added as a child: cover_ keeps it alive and visit draws it by hand, over
    // the scenes.
    cover_ = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255));
    return cover_ != nullptr;
}

uint8_t TransitionFadeWhite::getCoverOpacity() const {
    return cover_->getOpacity();
}

void TransitionFadeWhite::showProgress(float progress) {
    const bool secondHalf = progress >= 0.5f;
    getOutScene()->setVisible(!secondHalf);
    getInScene()->setVisible(secondHalf);
    // Progress 0.25 and 0.75 both give 0.5, an opacity of 128; progress 0.5 gives 1, the full 255,
    // at the moment the scenes swap.
    const float whiteness = secondHalf ? (1.f - progress) * 2.f : progress * 2.f;
    cover_->setOpacity(uint8_t(std::lround(255.f * whiteness)));
}

void TransitionFadeWhite::visit(eng::Renderer& renderer, const eng::AffineTransform& parentToWorld,
                                uint32_t parentFlags) {
    // While the white is wholly opaque, nothing under it shows: it is drawn alone.
    if (isFinished() || cover_->getOpacity() < 255)
        TimedTransition::visit(renderer, parentToWorld, parentFlags);
    // Once finished, the cover is left out whatever opacity it last had.
    if (!isFinished())
        cover_->visit(renderer, parentToWorld, parentFlags);
}

} // namespace game
