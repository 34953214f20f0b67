#pragma once

#include <functional>

namespace game {

// The kinds of reward the player can gain. The picture name is the one the reward animation shows
// ("reward/%s.png").
enum VirtualItemType : int {
    kItemCoin = 0,
    kItemTicket = 1, // a fast pass (trip boost)
    kItemFood = 2,
    kItemWater = 3,
    kItemHint = 4,
};

// "coins1", "ticket", "food", "water", "hint"; "coins1" for any other value.
const char* getVirtualItemPicture(int type);

// How a gain is celebrated on screen. The data classes call celebrate() for every gain; start-up installs
// the full-screen reward animation (installGameWiring). Until then a gain shows nothing. Main thread.
class RewardCelebration {
public:
    using Handler = std::function<void(VirtualItemType type, int count)>;
    // Installs `handler` and returns the one it replaces.
    static Handler install(Handler handler);
    static void celebrate(VirtualItemType type, int count);

private:
    static Handler& handler();
};

} // namespace game
