#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Sprite.h"

#include <functional>

namespace eng {
class EventListenerTouchOneByOne;
class Label;
} // namespace eng

namespace game {

// The trip flag: "Back in" and the time left on the dog's trip, refreshed every second (timer "timer")
// unless paused. A touchable flag (the pet home's) opens the bus station when touched.
class PetOutFlag : public eng::Sprite {
public:
    static PetOutFlag* create();
    void refresh();
    void setPaused(bool paused);
    // Runs once when the trip is over (the timer stops then).
    void setTimeUpCallback(std::function<void()> callback) { timeUp_ = std::move(callback); }
    eng::Label* getTimeLabel() const { return time_; }
    bool isPaused() const { return paused_; }
    void setTouchable(bool touchable) { touchable_ = touchable; }
    bool isTouchable() const { return touchable_; }

    void onEnter() override;
    void onExit() override;

protected:
    PetOutFlag() = default;
    ~PetOutFlag() override;
    bool initFlag();

private:
    eng::Label* time_ = nullptr;
    bool paused_ = false;
    bool touchable_ = false;
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener_;
    std::function<void()> timeUp_;
};

} // namespace game
