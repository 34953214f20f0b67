#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Animation.h"
#include "engine/scene/Action.h"

namespace eng {

class Sprite;

// Shows an animation's frames on a sprite: frame i of n from i/n of each loop's time on, the last frame at
// the end (or the sprite's frame from before, when the animation restores it). On a node that is not a
// sprite it only takes its time.
class Animate : public ActionInterval {
public:
    // Null when the animation is null or has no frames.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last, or -1.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

protected:
    explicit Animate(Animation* animation);

private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> originalFrame_;
    Sprite* sprite_ = nullptr;
    int currentFrame_ = -1;
};

} // namespace eng
