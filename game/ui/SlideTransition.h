#pragma once

#include "engine/base/Geometry.h"
#include "game/ui/TimedTransition.h"

namespace game {

// A transition in which the two scenes slide in a straight line: each from a start to an end offset,
// given in fractions of the visible size (so (1, 0) is one screen width to the right), at constant speed
// unless the motion eases out.
class SlideTransition : public TimedTransition {
public:
    struct Motion {
        eng::Vec2 inFrom;
        eng::Vec2 inTo;
        eng::Vec2 outFrom;
        eng::Vec2 outTo;
        bool inOnTop = true;
        bool easeOut = false;
    };

    static SlideTransition* create(float duration, eng::Scene* incoming, const Motion& motion);

    const Motion& getMotion() const { return motion_; }

protected:
    SlideTransition() = default;
    // Makes a T (a SlideTransition with a default constructor it lets SlideTransition use) that runs
    // `motion`.
    template <typename T>
    static T* createWithMotion(float duration, eng::Scene* incoming, const Motion& motion) {
        T* transition = new T();
        if (!transition->initWithMotion(duration, incoming, motion)) {
            transition->release();
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }
    bool initWithMotion(float duration, eng::Scene* incoming, const Motion& motion);
    bool isInSceneOnTop() const override { return motion_.inOnTop; }
    void showProgress(float progress) override;

private:
    Motion motion_;
};

} // namespace game
