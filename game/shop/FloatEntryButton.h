#pragma once

#include "game/economy/CheckInListener.h"
#include "game/ui/KPQButton.h"

namespace game {

// The floating gift box of the pet home that opens the daily gift calendar: the box over a turning
// light, with sparkles, bobbing up and down. It exists only while a claim is still allowed today, and
// removes itself when the day's claims are used up.
class FloatEntryButton : public KPQButton, public CheckInListener {
public:
    static constexpr int kZOrder = 100;

    // Null when no claim is allowed today.
    static FloatEntryButton* create();

    void onEnter() override;
    void onExit() override;
    void onCheckInFinished() override;

protected:
    FloatEntryButton() = default;
    bool initEntry();
};

} // namespace game
