/*
 * Maps a reward type to its picture name and passes each gain to the one installed handler, or
 * drops it while none is installed.
 */
#include "game/economy/VirtualItem.h"

#include <utility>

namespace game {

const char* getVirtualItemPicture(int type) {
    switch (type) {
    case kItemTicket:
        return "ticket";
    case kItemFood:
        return "food";
    case kItemWater:
        return "water";
    case kItemHint:
        return "hint";
    default:
        return "coins1";
    }
}

RewardCelebration::Handler& RewardCelebration::handler() {
    static Handler installed;
    return installed;
}

RewardCelebration::Handler RewardCelebration::install(Handler handler) {
    // After the swap the parameter holds the previous handler, empty the first time, so the caller
    // can put it back.
    std::swap(RewardCelebration::handler(), handler);
    return handler;
}

void RewardCelebration::celebrate(VirtualItemType type, int count) {
    if (handler())
        handler()(type, count);
}

} // namespace game
