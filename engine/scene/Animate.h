#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Action.h"
#include "engine/scene/Animation.h"

namespace eng {

class Sprite;
class SpriteFrame;

// Plays an Animation on a sprite: frame i shows from the sum of the delays before it, every loop in turn,
// and the last frame shows at the end (or the frame from before, when the animation restores it). On a
// node that is not a sprite it only takes its time.
class Animate : public ActionInterval {
public:
    // Null without an animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

private:
    explicit Animate(Animation* animation);
    int frameAt(double secondsIntoLoop) const;

    RefPtr<Animation> animation_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> originalFrame_;
    int currentFrame_ = -1;
};

} // namespace eng
