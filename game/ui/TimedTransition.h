#pragma once

#include "engine/scene/TransitionScene.h"

namespace game {

// A scene transition that runs for its duration and then hands over to the incoming scene. Subclasses
// show each moment of it in showProgress (0 at the start, 1 at the end). Time is the frames' dt, so it
// follows the director (and the manual clock in tests).
class TimedTransition : public eng::TransitionScene {
public:
    void onEnter() override;
    void update(float dt) override;
    float getProgress() const;

protected:
    TimedTransition() = default;
    virtual void showProgress(float progress) = 0;

private:
    double elapsed_ = 0.0;
};

} // namespace game
