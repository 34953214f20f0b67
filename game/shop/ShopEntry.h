#pragma once

#include "game/economy/KPQAdInfo.h"

#include <functional>

namespace eng {
class Node;
}

namespace game {

// How other screens reach the economy's screens.

// Opens the coin shop on the current scene. `fromCoinBadge`: the coin badge asked (reported as
// "Shop_show").
void openShop(bool fromCoinBadge = false);

// The out-of-hints offer over the puzzle: a free hint for a video, a hint for 50 coins, or the shop.
// `showHint` gives the hint that was paid with coins (the puzzle's showHint); the video's hint reaches
// the puzzle through the rewarded-video manager.
void showMoreHintDialog(std::function<void()> showHint);

// The daily gift calendar, full screen.
void showCheckIn();
// The floating gift box that opens the calendar, for the pet home to place (z-order 100); null when no
// claim is left today. It removes itself when the day's claims are used up.
eng::Node* createCheckInEntry();
// The house advertisement's dialog, popping in on the current scene.
void showHouseAd(const KPQAdInfo& info);

// Whether the home scene should show the calendar by itself at start-up.
bool isCheckInReady();

} // namespace game
