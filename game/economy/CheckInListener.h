#pragma once

namespace game {

// Told when the day's claims are used up (the second claim of a day was made).
class CheckInListener {
public:
    virtual ~CheckInListener() = default;
    virtual void onCheckInFinished() = 0;
};

} // namespace game
