#pragma once

#include "engine/base/RefPtr.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class AdListener;
class LevelData;

// The rewarded-video units; the name of each is the "type" of the video analytics events.
enum AdUnit : int {
    kAdLaunch = 0,
    kAdGameOver = 1,
    kAdAirship = 2,
    kAdHint = 3,
    kAdFolderGift = 4,
    kAdUnlock = 5,
    kAdReveal = 6,
    kAdBoostPetBack = 7,
    kAdCoins = 8,
    kAdFood = 9,
    kAdWater = 10,
    kAdCheckinDouble = 11,
    kAdCheckinNext = 12,
    kAdGameCoin = 13,
    kAdUnlockBig = 14,
    kAdTryPack = 15,
    kAdHintBox = 16,
};

// "hint", "unlock", ... for a unit; "unknown" for any other value.
const char* getAdUnitName(int unit);

// Rewarded videos: starts the host's video for a unit, follows the host's callbacks, grants the rewards
// it owns (a hint on the current puzzle, a revealed picture, an unlocked level, a hint for the folder gift
// and the ad box, 50 coins for the shop's and the game's coin videos, the pet's early return) and then
// tells its listeners, who grant the others. One video at a time: a new show overwrites the unit and the
// waiting level.
//
// A video is granted exactly once, and only when the host reported it watched to the end before closing
// it: callbacks that arrive when no video is playing (a second close, a completion after the close or
// after a failure) are ignored. The game shows no interstitial or banner advertising. Single instance,
// main thread.
class AdManager {
public:
    // What a completed video has the screens above do; start-up installs the play screen's
    // (installGameWiring). A hook left empty does nothing.
    struct Hooks {
        // The puzzle on screen, if any, shows a hint or its finished picture.
        std::function<void()> showHintInPuzzle;
        std::function<void()> revealPuzzle;
        // Opens a level's puzzle (after a video unlocked it).
        std::function<void(LevelData* level)> openLevel;
        // The pet comes back from its trip at once.
        std::function<void()> boostPetBack;
    };
    // Installs `hooks` and returns the ones they replace.
    static Hooks installHooks(Hooks hooks);

    static AdManager& getInstance();

    // What a completed coin video ('coins', 'gameCoin') gives.
    static constexpr int kVideoCoins = 50;

    // Interstitials and banners: the game has none.
    bool isEnabled() const { return false; }
    bool isBannerEnabled() const { return false; }
    bool showBanner() { return false; }
    // Asks the host to take down any banner it shows.
    void hideBanner();
    // The interstitials before a puzzle and a big puzzle: none is shown.
    void showGameEnterAdIfReady() {}
    void showBigEnterAdIfReady() {}

    // Units 0-2 are never offered; any other unit asks the host.
    bool isReady(int unit) const;
    // Plays a video for `unit` (readiness is not tested: a video that cannot play reports a failure). The
    // screen waits under a blocking overlay until the video closes or fails.
    void show(int unit);
    // Remembers the level and plays the unlock video; a completed video unlocks and opens it.
    void unlockLevel(LevelData* level);

    // Appends; removeListener removes every equal entry.
    void addListener(AdListener* listener);
    void removeListener(AdListener* listener);

    // The host's callbacks for the video it is playing.
    void onRewardAdStarted();
    void onRewardAdCompleted();
    void onRewardAdClosed();
    void onRewardAdFailed();

    int getCurrentUnit() const { return unit_; }
    // A video was asked for and has neither closed nor failed yet.
    bool isPlaying() const { return playing_; }

private:
    AdManager();
    // Points the host's video callbacks at this manager.
    static void connectHost();
    // The unit's "type" for the analytics: unlocks tell packaged levels from others.
    std::string statsType() const;
    void grantReward();
    // Tells the listeners that the video gave nothing.
    void tellMissed(bool failed);
    static Hooks& hooks();

    int unit_ = -1;
    eng::RefPtr<LevelData> waitingLevel_;
    bool completed_ = false;
    bool playing_ = false;
    std::vector<AdListener*> listeners_;
};

} // namespace game
