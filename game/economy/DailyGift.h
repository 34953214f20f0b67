#pragma once

#include "game/economy/VirtualItem.h"

namespace game {

// One gift of the daily check-in calendar: what it is and how many.
struct DailyGift {
    VirtualItemType type = kItemCoin;
    int count = 0;

    bool operator==(const DailyGift&) const = default;
};

} // namespace game
