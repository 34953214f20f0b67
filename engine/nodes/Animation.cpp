/*
 * Builds autoreleased animations from frame pointers, or from names it first looks up in the frame
 * cache.
 */
#include "engine/nodes/Animation.h"

#include "engine/render/SpriteFrameCache.h"

namespace eng {

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    auto* animation = new Animation();
    // Null frames are skipped, so later ones move up an index and the list may end up empty, for
    // which `Animate::create` returns null.
    for (SpriteFrame* frame : frames)
        if (frame)
            animation->frames_.emplace_back(frame);
    // Out-of-range arguments are corrected silently: a delay of -0.5 becomes 0, and 0 loops become
    // 1.
    animation->delayPerUnit_ = delayPerUnit < 0.f ? 0.f : delayPerUnit;
    animation->loops_ = loops == 0 ? 1 : loops;
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& name : names)
        frames.push_back(SpriteFrameCache::getInstance().getSpriteFrameByName(name));
    return create(frames, delayPerUnit, loops);
}

} // namespace eng
