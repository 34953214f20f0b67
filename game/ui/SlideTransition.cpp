/*
 * Moves the two scenes of a timed transition along straight lines, turning progress into positions
 * from the stored Motion.
 */
#include "game/ui/SlideTransition.h"

#include "engine/scene/Director.h"

namespace game {

namespace {

eng::Vec2 lerp(eng::Vec2 from, eng::Vec2 to, float t) {
    // Returns the end point itself from 1 on, so rounding cannot leave a scene slightly off its
    // final place.
    return t >= 1.f ? to : eng::Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
}

} // namespace

SlideTransition* SlideTransition::create(float duration, eng::Scene* incoming, const Motion& motion) {
    return createWithMotion<SlideTransition>(duration, incoming, motion);
}

bool SlideTransition::initWithMotion(float duration, eng::Scene* incoming, const Motion& motion) {
    // Stored before the base initialisation, so the overrides that read motion_ find it set.
    motion_ = motion;
    return initWithDuration(duration, incoming);
}

void SlideTransition::showProgress(float progress) {
    // Ease-out: quadratic, fast at first and settling at the end.
    const float t = motion_.easeOut ? 1.f - (1.f - progress) * (1.f - progress) : progress;
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    const auto toPoints = [size](eng::Vec2 fraction) {
        return eng::Vec2(fraction.x * size.width, fraction.y * size.height);
    };
    getInScene()->setPosition(toPoints(lerp(motion_.inFrom, motion_.inTo, t)));
    getOutScene()->setPosition(toPoints(lerp(motion_.outFrom, motion_.outTo, t)));
}

} // namespace game
