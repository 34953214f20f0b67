#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace eng {
class DrawNode;
}

namespace game {

// The pet's offer of a rewarded video on the play screen: a round button with the pet in it that slides
// in beside the board from the left or the right, fills a ring for ten seconds and slides out again.
// Pressing it meanwhile plays the video.
class HintAdBox : public KPQButton {
public:
    static constexpr int kAdUnit = 16;
    static constexpr float kSide = 100.f;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kShowSeconds = 10.f;
    static constexpr float kInnerRadius = 20.f;
    static constexpr float kOuterRadius = 36.f;
    static constexpr int kSegments = 50;
    // Where the ring starts, in radians, filling clockwise.
    static constexpr float kStartAngle = 1.6336281f;

    // `fromRight` picks the side it enters from.
    static HintAdBox* create(bool fromRight);

    float getElapsed() const { return elapsed_; }
    float getProgress() const { return progress_; }
    bool isFromRight() const { return fromRight_; }
    // The x it enters to: the centre of the board's first cell column, or its mirror.
    float getRestX() const;

    void updateProgress(float dt);
    void onEnter() override;

protected:
    HintAdBox() = default;
    bool initAdBox(bool fromRight);

private:
    void drawBg();
    void leave();

    eng::RefPtr<eng::DrawNode> ring_;
    float elapsed_ = 0.f;
    float progress_ = 0.f;
    bool fromRight_ = false;
    bool entered_ = false;
    bool leaving_ = false;
};

} // namespace game
