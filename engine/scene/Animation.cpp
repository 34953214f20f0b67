/*
 * Builds the frame list that Animate plays, from frame pointers or from names looked up in the
 * sprite frame cache. Both ways go through addSpriteFrame, which keeps null frames out and counts
 * a negative delay as 0.
 */
#include "engine/scene/Animation.h"

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"

namespace eng {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* animation = new Animation();
    for (SpriteFrame* frame : frames)
        if (frame)
            animation->addSpriteFrame(frame);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    animation->autorelease();
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (frame)
        frames_.push_back({frame, delayUnits < 0.f ? 0.f : delayUnits});
}

bool Animation::addSpriteFrameWithName(const std::string& name, float delayUnits) {
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    if (!frame)
        return false;
    addSpriteFrame(frame, delayUnits);
    return true;
}

// Delays of 1, 2 and 1 units give 4, which at 0.1 s per unit makes getDuration 0.4 s.
float Animation::getTotalDelayUnits() const {
    float units = 0.f;
    for (const Frame& frame : frames_)
        units += frame.delayUnits;
    return units;
}

} // namespace eng
