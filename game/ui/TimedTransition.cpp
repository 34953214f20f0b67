/*
 * Adds up frame times and shows the matching progress until the duration is reached, then stops
 * updating and finishes the transition.
 */
#include "game/ui/TimedTransition.h"

#include "engine/scene/TimeTolerance.h"

#include <algorithm>

namespace game {

void TimedTransition::onEnter() {
    eng::TransitionScene::onEnter();
    elapsed_ = 0.0;
    showProgress(0.f);
    scheduleUpdate();
}

float TimedTransition::getProgress() const {
    const float duration = getDuration();
    // A zero duration counts as complete, which also avoids the division.
    if (duration <= 0.f)
        return 1.f;
    return float(std::min(1.0, elapsed_ / duration));
}

void TimedTransition::update(float dt) {
    if (isFinished())
        return;
    elapsed_ += dt;
    // Summed frame times may fall just short of the duration; within the tolerance they are raised
    // to it, so progress reaches exactly 1.
    if (elapsed_ + eng::kTimeTolerance >= getDuration())
        elapsed_ = std::max<double>(elapsed_, getDuration());
    const float progress = getProgress();
    showProgress(progress);
    if (progress >= 1.f) {
        unscheduleUpdate();
        finish();
    }
}

} // namespace game
