#include "engine/nodes/Animate.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/TimeTolerance.h"

#include <algorithm>
#include <cmath>

namespace eng {

Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration() * float(animation->getLoops())), animation_(animation) {}

Animate* Animate::create(Animation* animation) {
    if (!animation || animation->getFrames().empty())
        return nullptr;
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
    currentFrame_ = -1;
}

void Animate::stop() {
    if (sprite_ && animation_->getRestoreOriginalFrame() && originalFrame_)
        sprite_->setSpriteFrame(originalFrame_.get());
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float progress) {
    if (!sprite_)
        return;
    const auto& frames = animation_->getFrames();
    int count = int(frames.size());
    unsigned loops = animation_->getLoops();
    int index = count - 1;
    double loopDuration = animation_->getDuration();
    if (progress < 1.f && loopDuration > 0.0) {
        // By time rather than by fraction, with the timers' tolerance, so that a frame shows on the tick
        // that reaches its start even when the float progress lands a hair short of it.
        double time = double(progress) * duration_;
        double loop =
            std::min(double(std::max(1u, loops)) - 1.0, std::floor((time + kTimeTolerance) / loopDuration));
        double inLoop = time - loop * loopDuration;
        index = std::min(count - 1, int((inLoop + kTimeTolerance) / animation_->getDelayPerUnit()));
    }
    if (index == currentFrame_)
        return;
    currentFrame_ = index;
    sprite_->setSpriteFrame(frames[size_t(index)].get());
}

} // namespace eng
