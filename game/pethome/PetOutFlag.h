#pragma once

#include "engine/nodes/Sprite.h"

#include <functional>

namespace eng {
class Label;
}

namespace game {

// The trip flag: "Back in" and the time left on the dog's trip, refreshed every second (timer "timer").
class PetOutFlag : public eng::Sprite {
public:
    static PetOutFlag* create();
    void refresh();
    void setPaused(bool paused);
    // Runs once when the trip is over (the timer stops then).
    void setTimeUpCallback(std::function<void()> callback) { timeUp_ = std::move(callback); }
    eng::Label* getTimeLabel() const { return time_; }

protected:
    PetOutFlag() = default;
    bool initFlag();

private:
    eng::Label* time_ = nullptr;
    bool paused_ = false;
    std::function<void()> timeUp_;
};

} // namespace game
