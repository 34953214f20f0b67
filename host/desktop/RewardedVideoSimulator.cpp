#include "host/desktop/RewardedVideoSimulator.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "game/bridge/HostCallbacks.h"

namespace desktop {

bool RewardedVideoSimulator::isReady(int) const {
    return false;
}

void RewardedVideoSimulator::show(int kind) {
    eng::log("ads: no rewarded video of kind %d is ready", kind);
    eng::MainThreadQueue::shared().post([kind] { Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(kind); });
}

} // namespace desktop
