#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <string>
#include <vector>

namespace eng {

class SpriteFrame;

// A sprite-frame animation: frames shown one after the other, each for its number of delay units times
// the delay per unit, the whole played `loops` times. Animate runs it on a sprite.
class Animation : public Ref {
public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;
        float delayUnits = 1.f;
    };

    // Every frame shown for `delayPerUnit` seconds; null entries are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // Through the sprite frame cache; false (and nothing added) when the name is missing.
    bool addSpriteFrameWithName(const std::string& name, float delayUnits = 1.f);

    const std::vector<Frame>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Whether Animate puts the sprite's frame from before back when it ends or is stopped.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    float getTotalDelayUnits() const;
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }

private:
    Animation() = default;

    std::vector<Frame> frames_;
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

} // namespace eng
