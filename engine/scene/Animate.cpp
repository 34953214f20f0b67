/*
 * Turns the progress of an interval action into a frame index and puts that frame on the sprite.
 * Starting remembers the sprite's frame and resets the index, and each update finds the loop, then
 * the frame within it. Stopping puts the remembered frame back if the animation asks for it, then
 * lets go of the sprite.
 */
#include "engine/scene/Animate.h"

#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/TimeTolerance.h"

#include <algorithm>
#include <cmath>

namespace eng {

Animate* Animate::create(Animation* animation) {
    if (!animation)
        return nullptr;
    auto* animate = new Animate(animation);
    animate->autorelease();
    return animate;
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration() * float(animation->getLoops())), animation_(animation) {}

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
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

int Animate::frameAt(double secondsIntoLoop) const {
    const auto& frames = animation_->getFrames();
    double delay = animation_->getDelayPerUnit();
    double end = 0.0;
    for (size_t i = 0; i < frames.size(); ++i) {
        end += frames[i].delayUnits * delay;
        // The tolerance moves a time that rounding left just short of a frame's end on to the next
        // frame. With delays of 1, 2 and 1 units at 0.1 s the ends are 0.1, 0.3 and 0.4, so 0.25
        // gives index 1.
        if (secondsIntoLoop + kTimeTolerance < end)
            return int(i);
    }
    return int(frames.size()) - 1;
}

void Animate::update(float progress) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty())
        return;
    int index = int(frames.size()) - 1;
    double loopDuration = animation_->getDuration();
    if (progress < 1.f && loopDuration > 0.0) {
        double time = double(progress) * duration_;
        double loops = std::max(1u, animation_->getLoops());
        // The cap keeps a time at the very end inside the last loop. With two loops of 0.4 s, 0.6
        // s falls in loop 1, 0.2 s into it.
        double loop = std::min(loops - 1.0, std::floor((time + kTimeTolerance) / loopDuration));
        index = frameAt(time - loop * loopDuration);
    }
    if (index == currentFrame_)
        return;
    currentFrame_ = index;
    sprite_->setSpriteFrame(frames[size_t(index)].spriteFrame.get());
}

} // namespace eng
