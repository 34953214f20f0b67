#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <vector>

namespace eng {

// A frame animation: sprite frames shown one after another, each for `delayPerUnit` seconds, `loops` times.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    // Frames by name through the sprite frame cache; missing names are skipped (each warned about once).
    static Animation* createWithFrameNames(const std::vector<std::string>& names, float delayPerUnit,
                                           unsigned loops = 1);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    // One pass through the frames.
    float getDuration() const { return delayPerUnit_ * float(frames_.size()); }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

private:
    Animation() = default;

    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

} // namespace eng
