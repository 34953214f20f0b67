/*
 * Hands out a fixed cycle of gifts, at most two a day, and keeps the progress in the secure
 * settings instead of in members. checkIn() asks allowCheckNextDay(), stores the new step, passes
 * the gift to CoinManager and tells the listeners once the day is used up.
 */
#include "game/economy/CheckInManager.h"

#include "engine/base/Clock.h"
#include "game/base/Calendar.h"
#include "game/economy/CheckInListener.h"
#include "game/economy/CoinManager.h"
#include "game/storage/SecureSettings.h"

#include <algorithm>

namespace game {

CheckInManager& CheckInManager::shared() {
    static CheckInManager* instance = new CheckInManager(); // never destroyed, like the other managers
    return *instance;
}

// Must hold kDays entries, because getItemToday() and checkIn() index it with no check beyond the
// range test in getTodayIndex().
CheckInManager::CheckInManager()
    : items_{
          {kItemHint, 1},   {kItemCoin, 5},   {kItemCoin, 10},  {kItemFood, 1},   {kItemWater, 1},
          {kItemHint, 1},   {kItemHint, 2},   {kItemTicket, 1}, {kItemFood, 1},   {kItemWater, 1},
          {kItemCoin, 10},  {kItemTicket, 1}, {kItemFood, 1},   {kItemWater, 1},  {kItemCoin, 15},
      } {}

int CheckInManager::getTodayIndex() const {
    const int index = SecureSettings::getInt(SecureSettings::kCheckInCount, 0);
    return index >= 0 && index < kDays ? index : 0;
}

DailyGift CheckInManager::getItemToday() const {
    return items_[size_t(getTodayIndex())];
}

// A stored time of 0 means that no claim was ever made.
bool CheckInManager::isTodayChecked() const {
    const int last = SecureSettings::getInt(SecureSettings::kCheckInDate, 0);
    return last > 0 && isToday(last);
}

// The date is tested first because yesterday's count stays in the store: a leftover 2 does not
// block today's first claim.
bool CheckInManager::allowCheckNextDay() const {
    return !isTodayChecked() || SecureSettings::getInt(SecureSettings::kCheckInCountToday, 0) < kClaimsPerDay;
}

bool CheckInManager::checkIn(bool doubled) {
    if (!allowCheckNextDay())
        return false;
    // The first claim of a day restarts the count at 1, whatever an earlier day left; the second
    // makes it 2.
    const int claimsToday =
        isTodayChecked() ? SecureSettings::getInt(SecureSettings::kCheckInCountToday, 0) + 1 : 1;
    // Read before the stored index moves on, so the gift belongs to the step being claimed.
    const int index = getTodayIndex();
    const DailyGift gift = items_[size_t(index)];
    // The progress is stored before the gift is given, so a gift is never given twice for one step.
    SecureSettings::setInt(SecureSettings::kCheckInCountToday, claimsToday);
    SecureSettings::setInt(SecureSettings::kCheckInDate, int(eng::Clock::nowSeconds()));
    // After index 14 the next would be 15, which is not below kDays, so the cycle returns to 0.
    SecureSettings::setInt(SecureSettings::kCheckInCount, index + 1 < kDays ? index + 1 : 0);

    // For example, index 6 holds 2 hints, and a doubled claim gives 4.
    const int count = doubled ? gift.count * 2 : gift.count;
    CoinManager& coins = CoinManager::shared();
    switch (gift.type) {
    case kItemCoin:
        coins.addCoins(count);
        break;
    case kItemTicket:
        coins.addFastPass(count);
        break;
    case kItemFood:
        coins.addFood(count);
        break;
    case kItemWater:
        coins.addWater(count);
        break;
    case kItemHint:
        coins.addHints(count);
        break;
    }

    // Asked again now that the claim is stored: after the day's first claim the count is 1 and the
    // listeners stay quiet, after the second it is 2 and they are told.
    if (!allowCheckNextDay()) {
        auto listeners = listeners_; // a listener may remove itself while being told
        for (CheckInListener* listener : listeners)
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
                listener->onCheckInFinished();
    }
    return true;
}

// The pointer is not owned; a listener must be removed before it is destroyed.
void CheckInManager::addListener(CheckInListener* listener) {
    listeners_.push_back(listener);
}

void CheckInManager::removeListener(CheckInListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace game
