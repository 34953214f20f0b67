/*
 * Runs one rewarded video at a time, from the request to its settlement. show() records the unit
 * and raises playing_ before it asks the host. The host's started and completed callbacks then
 * only report or mark progress, and the closed or failed callback settles the video. Settling
 * lowers playing_ first, so later callbacks for the same video fall through. A close pays out only
 * when completed_ was set, through the stores or the installed hooks, and then tells the
 * listeners. The waiting level has to last until the grant, because the event names and the unlock
 * both read it.
 */
#include "game/economy/AdManager.h"

#include "game/base/ScreenHooks.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdListener.h"
#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"
#include "game/library/LevelData.h"
#include "game/library/StateManager.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kVideoFailedText = 142; // "Failed to show video, please try again later"

// Indexed directly by the AdUnit value, so the order must follow the enum: entry 7 is
// "BoostPetBack" for kAdBoostPetBack, and the 17 names cover units 0 to 16. A new unit needs its
// name at the same position.
const char* const kUnitNames[] = {"launch",  "gameOver",      "airship",      "hint",     "folderGift",
                                  "unlock",  "reveal",        "BoostPetBack", "coins",    "food",
                                  "water",   "checkinDouble", "checkinNext",  "gameCoin", "unlockBig",
                                  "tryPack", "hintBox"};

// The unit's own events beside the generic ones: when the video is asked for, when it starts playing and
// when it was watched to the end.
struct UnitEvents {
    const char* watch;
    const char* started;
    const char* finished;
};

// Picks the unit's event set, or nullptr for a unit that has only the generic events, so callers
// test the result. The sets are function statics, which keeps the returned pointer valid.
// `waitingLevel` matters for kAdUnlock alone.
const UnitEvents* unitEvents(int unit, const LevelData* waitingLevel) {
    static const UnitEvents hint{"Stage_hint_watch", "Stage_hint_video_show", "Stage_hint_video_finish"};
    static const UnitEvents unlockBuiltin{"Stage_unlock_watch", "Stage_unlock_show", "Stage_unlock_finish"};
    static const UnitEvents unlockOther{"Daily_unlocked_video_watch", "Daily_unlocked_video_show",
                                        "Daily_unlocked_video_finish"};
    static const UnitEvents reveal{"Stage_dog_preview_watch", "Stage_dog_preview_video_show",
                                   "Stage_dog_preview_video_finish"};
    static const UnitEvents coins{"Shop_free_coin_video_watch", "Shop_free_coin_video_show",
                                  "Shop_free_coin_video_finish"};
    static const UnitEvents kitchen{"Pet_kitchen_video_watch", "Pet_kitchen_video_show",
                                    "Pet_kitchen_video_finish"};
    static const UnitEvents big{"Big_Puzzle_play_video_watch", "Big_Puzzle_play_video_show",
                                "Big_Puzzle_play_video_finish"};
    static const UnitEvents hintBox{"Stage_pet_video_watch", "Stage_pet_video_show",
                                    "Stage_pet_video_finish"};
    switch (unit) {
    case kAdHint:
        return &hint;
    case kAdUnlock:
        // Without a waiting level the unlock counts as not built in, so a null pointer is never
        // followed.
        return waitingLevel && waitingLevel->isBuiltin() ? &unlockBuiltin : &unlockOther;
    case kAdReveal:
        return &reveal;
    case kAdCoins:
        return &coins;
    case kAdFood:
    case kAdWater:
        return &kitchen;
    case kAdUnlockBig:
        return &big;
    case kAdHintBox:
        return &hintBox;
    default:
        return nullptr;
    }
}

} // namespace

const char* getAdUnitName(int unit) {
    // Negative values are tested too, because unit_ is -1 until the first show.
    if (unit < 0 || unit >= int(std::size(kUnitNames)))
        return "unknown";
    return kUnitNames[unit];
}

AdManager& AdManager::getInstance() {
    static AdManager* instance = new AdManager(); // never destroyed: the host may call back at any time
    return *instance;
}

AdManager::AdManager() {
    connectHost();
}

// The callbacks ignore the host's int argument and act on unit_, the unit last shown. They look
// the instance up only when called: this also runs inside the constructor, while getInstance() is
// still initialising its static, and calling it there would re-enter that initialisation.
void AdManager::connectHost() {
    nimbo::HostCallbacks& host = nimbo::HostCallbacks::shared();
    host.onRewardAdStarted = [](int) { getInstance().onRewardAdStarted(); };
    host.onRewardAdCompleted = [](int) { getInstance().onRewardAdCompleted(); };
    host.onRewardAdClosed = [](int) { getInstance().onRewardAdClosed(); };
    host.onRewardAdFailed = [](int) { getInstance().onRewardAdFailed(); };
}

// The comparison comes first, so units 0 to 2 and negative values are refused without asking the
// host.
bool AdManager::isReady(int unit) const {
    return unit > kAdAirship && nimbo::isAdReady(unit);
}

void AdManager::hideBanner() {
    nimbo::hideBannerAd();
}

// The unit and both flags are set before nimbo::showAd, so a callback that arrives during that
// call already finds playing_ true. The paused music and the waiting overlay are undone in
// onRewardAdClosed or onRewardAdFailed, whichever settles the video.
void AdManager::show(int unit) {
    unit_ = unit;
    completed_ = false;
    playing_ = true;
    connectHost(); // the answers of this video reach this manager, whatever was installed meanwhile
    Sounds::pauseMusic();
    ScreenHooks::showWaiting();
    nimbo::showAd(unit);
    if (const UnitEvents* events = unitEvents(unit, waitingLevel_.get()))
        nimbo::onEvent(events->watch);
    nimbo::onEvent("Reward_ad_show", "type", statsType());
}

void AdManager::unlockLevel(LevelData* level) {
    // Stored before show(), which reads the level to choose the watch event and the statistics
    // type.
    waitingLevel_ = level;
    show(kAdUnlock);
}

// An unlock of a built-in level gives "unlockBuiltin" and of another level "unlockDaily"; an
// unlock without a waiting level falls back to the plain name "unlock".
std::string AdManager::statsType() const {
    if (unit_ == kAdUnlock && waitingLevel_)
        return waitingLevel_->isBuiltin() ? "unlockBuiltin" : "unlockDaily";
    return getAdUnitName(unit_);
}

void AdManager::onRewardAdStarted() {
    if (!playing_)
        return;
    if (const UnitEvents* events = unitEvents(unit_, waitingLevel_.get()))
        nimbo::onEvent(events->started);
}

// Only marks the video as watched; the reward waits for onRewardAdClosed. A completion outside a
// running video must not set the flag.
void AdManager::onRewardAdCompleted() {
    if (playing_)
        completed_ = true;
}

void AdManager::onRewardAdClosed() {
    if (!playing_)
        return; // a second close, or one after a failure: this video was settled already
    // Lowered before the grant and the listeners run, so a second close arriving meanwhile returns
    // at the top and cannot pay again.
    playing_ = false;
    ScreenHooks::dismissWaiting();
    Sounds::resumeMusic();
    // Read while unit_ and waitingLevel_ still describe this video; the finish and the cancel
    // event share it.
    const std::string type = statsType();
    if (completed_) {
        // The manager's own reward is given before the listeners are told, so a listener that
        // reads a balance sees the new one.
        grantReward();
        if (const UnitEvents* events = unitEvents(unit_, waitingLevel_.get()))
            nimbo::onEvent(events->finished);
        nimbo::onEvent("Reward_ad_finish", "type", type);
        auto listeners = listeners_; // a listener may remove itself while being told
        for (AdListener* listener : listeners)
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
                listener->onRewardReceived(unit_);
    } else {
        nimbo::onEvent("Reward_ad_cancel", "type", type);
        tellMissed(false);
    }
    completed_ = false;
    // Released only here because grantReward and unitEvents above still need the level.
    waitingLevel_ = nullptr;
}

// Walks a copy, so a listener may change the list during the round. The search in the live list
// skips one removed by an earlier listener, and one added meanwhile is not told.
void AdManager::tellMissed(bool failed) {
    auto listeners = listeners_;
    for (AdListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->onRewardMissed(unit_, failed);
}

// A failure cancels the video even when its completion was already reported: completed_ is dropped
// and nothing is granted. The flags and the level are cleared before the listeners are told, so
// this method does not undo a video that one of them starts.
void AdManager::onRewardAdFailed() {
    if (!playing_)
        return;
    playing_ = false;
    completed_ = false;
    ScreenHooks::dismissWaiting();
    Sounds::resumeMusic();
    ScreenHooks::toast(L_STR(kVideoFailedText));
    nimbo::onEvent("Reward_ad_fail", "type", getAdUnitName(unit_));
    waitingLevel_ = nullptr;
    tellMissed(true);
}

// A function static, so hooks can be installed before the manager itself exists.
AdManager::Hooks& AdManager::hooks() {
    static Hooks installed;
    return installed;
}

AdManager::Hooks AdManager::installHooks(Hooks hooks) {
    // Qualified because the parameter hides the function of the same name. The swap replaces the
    // whole set, so a hook left empty in the new set is switched off.
    std::swap(AdManager::hooks(), hooks);
    return hooks;
}

// Reached only from onRewardAdClosed, once per completed video.
void AdManager::grantReward() {
    switch (unit_) {
    case kAdHint:
        nimbo::onEvent("Hint_reward_get");
        if (hooks().showHintInPuzzle)
            hooks().showHintInPuzzle();
        break;
    case kAdReveal:
        if (hooks().revealPuzzle)
            hooks().revealPuzzle();
        break;
    // These two add a hint to the stored count, whereas kAdHint above shows one in the puzzle and
    // leaves the count alone.
    case kAdFolderGift:
    case kAdHintBox:
        HintStore::getInstance().addHints(1);
        break;
    case kAdCoins:
    case kAdGameCoin:
        CoinManager::shared().addCoins(kVideoCoins);
        break;
    case kAdBoostPetBack:
        if (hooks().boostPetBack)
            hooks().boostPetBack();
        break;
    case kAdUnlock:
        // The level is missing when show(kAdUnlock) was called without unlockLevel(); nothing is
        // unlocked then. Otherwise the unlock comes first, so the hook opens a level that is
        // already unlocked.
        if (waitingLevel_) {
            StateManager::getInstance().unlock(waitingLevel_.get());
            if (hooks().openLevel)
                hooks().openLevel(waitingLevel_.get());
        }
        break;
    default:
        // The other units' rewards belong to the listeners.
        break;
    }
}

// The pointer is not owned, so a listener must be removed before it is destroyed. One added twice
// is told twice.
void AdManager::addListener(AdListener* listener) {
    listeners_.push_back(listener);
}

void AdManager::removeListener(AdListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

} // namespace game
