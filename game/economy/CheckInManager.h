#pragma once

#include "game/economy/DailyGift.h"

#include <vector>

namespace game {

class CheckInListener;

// The fifteen-gift daily calendar. The cycle moves one step per claim, not per calendar day: a player
// who skips days simply takes the next gift when they come back, and after the fifteenth the cycle starts
// again. One claim per local calendar day, plus one more on the same day (the "next day" video's), so at
// most two. Progress lives in the secure settings store: the index of the next gift ("checkC"), the time
// of the last claim ("checkT") and the claims made on that day ("checkTC"). Main thread.
class CheckInManager {
public:
    static constexpr int kDays = 15;
    static constexpr int kClaimsPerDay = 2;

    static CheckInManager& shared();

    // The fixed gift table, days 1 to 15.
    const std::vector<DailyGift>& getItems() const { return items_; }
    // The index of the next gift to claim, 0 to 14 (a stored value outside that range counts as 0).
    int getTodayIndex() const;
    DailyGift getItemToday() const;
    // A claim was made on today's local date.
    bool isTodayChecked() const;
    // Another claim may be made today: none was, or only one.
    bool allowCheckNextDay() const;

    // Claims the current gift, its count doubled when `doubled`: the gift is given (with its reward
    // animation), the cycle moves one step, and when that was the day's second claim the listeners are
    // told. Refused (false, nothing given) when the day's claims are used up.
    bool checkIn(bool doubled);

    // Appends; removeListener removes every equal entry.
    void addListener(CheckInListener* listener);
    void removeListener(CheckInListener* listener);

private:
    CheckInManager();

    std::vector<DailyGift> items_;
    std::vector<CheckInListener*> listeners_;
};

} // namespace game
