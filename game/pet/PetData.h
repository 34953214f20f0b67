#pragma once

#include "game/base/Obserable.h"
#include "game/pet/PetListener.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game {

// What the dog brings back from a trip: a photo index or a skin item id.
struct PetGift {
    bool isPhoto = false;
    uint32_t value = 0;
};

// Bricks needed to complete level `lv`: 15, 25, 30, then 40 up to level 13 and 60 from level 14 (40 for any
// value below 1).
int getLevelExp(int lv);
// Trip length in seconds: none below level 4, two hours from level 4 on.
int getLeaveDuration(int lv);

// The single record of the player's dog: name, level and bricks, its trip, meals and drinks, photos and
// the skin items it owns and wears. Its cycle: bricks collected at home (kHome) complete a level
// (kLeaving); the dog leaves (kAway; a trip of no time below level 4), comes back (kBack), hands over a
// gift (kGift) and gains a level (kHome again).
//
// Saved encrypted in the file "pet" of the writable directory (key: the build configuration's `petKey`)
// after every change, written on the background I/O worker from a copy. Main thread.
class PetData : public Obserable<PetListener> {
public:
    static constexpr const char* kFileName = "pet";
    static constexpr int kHungrySeconds = 28800;
    static constexpr int kFeedIntervalSeconds = 300;
    static constexpr int kAskFeedIntervalSeconds = 300;
    static constexpr int kBoostBackSeconds = 1800;
    static constexpr int kBrickBoostSeconds = 120;
    static constexpr int kPhotoCount = 12;
    // The return notification's id with the host.
    static constexpr int kBackNotificationId = 1;
    // Coins that would buy a meal, for shouldAskFeed.
    static constexpr int kMealCoins = 50;

    enum kState { kHome = 0, kLeaving = 1, kAway = 2, kBack = 3, kGift = 4 };

    // The single instance, created and read from the file on the first call.
    static PetData* load();
    // Forgets the instance; the next load() reads the file again (tests that change the file use it).
    static void unload();

    // The name, or "PUG" when the dog has none yet.
    std::string getName() const;
    bool hasName() const { return !name_.empty(); }
    void setName(const std::string& name);

    kState getState() const { return state_; }
    // Changes the state and tells the listeners; saves nothing (the state is derived at load).
    void setState(kState state);

    int getLevel() const { return lv_; }
    int getExp() const { return exp_; }
    int64_t getLeaveTime() const { return leave_; }
    int64_t getFeedTime() const { return feed_; }
    int64_t getDrinkTime() const { return drink_; }

    // No trip yet and the bricks of the level are complete.
    bool isLeaving() const;
    bool needTripToLevelUp() const { return lv_ > 3; }
    // A trip exists and has lasted its length.
    bool isBack() const;
    // Neither leaving nor on a trip.
    bool isHome() const;
    // exp * 100 / threshold, at most 100.
    int getUpgradeProgress() const;

    // One brick reached the dog at home.
    void addExp();
    void addExpListener(PetExpListener* listener);
    void removeExpListener(PetExpListener* listener);
    void notifyExpChanged();

    // The home scene shows its tab bar.
    bool shouldShowTabs() const;

    // Starts the trip.
    void leave();
    // Seconds left on the trip; 0 without one.
    int getBackTime() const;
    // 0 at departure, 100 at return (for the two-hour trip).
    int getBackProgress() const;
    // A bought or watched boost: half an hour off the trip.
    void boostBack();
    // Seconds off the trip (a brick collected while away), without touching the notification.
    void boostTime(int seconds);
    // Cancels the return notification and schedules it again for the trip's end, if any.
    void rescheduleBackNotification();
    // Ends the cycle: a level up, home again.
    void confirmBack();
    // Chooses and grants the gift of the return (before confirmBack).
    PetGift getNewGift();
    int getGiftPhoto();
    void savePhoto(int index);
    bool hasMorePhoto() const { return int(photos_.size()) < kPhotoCount; }
    const std::vector<int>& getPhotos() const { return photos_; }
    static std::string getPhotoRes(int index);
    static std::string getPhotoName(int index);

    bool isHungry() const;
    bool isThirsty() const;
    bool wantFood() const;
    bool wantWater() const;
    void feed();
    void drink();
    // 0 nothing wanted, 1 food, 2 water.
    int getDefaultFeedType() const;
    // The home screen may ask to feed the dog now (remembers that it asked).
    bool shouldAskFeed();

    // Puts on, swaps or takes off an item.
    void changeSkinItem(uint32_t id);
    bool isSkinItemOn(uint32_t id) const;
    void unlockSkinItem(uint32_t id);
    const std::vector<uint32_t>& getSkins() const { return skins_; }
    const std::vector<uint32_t>& getUnlockSkins() const { return unlockSkins_; }

    // The stored form of the record.
    nlohmann::json toJson() const;
    // The generator behind the gifts.
    std::mt19937& getRandom() { return random_; }

private:
    PetData();
    void read();
    void saveData();
    static int64_t now();

    std::string name_;
    kState state_ = kHome;
    int lv_ = 1;
    int exp_ = 0;
    int64_t leave_ = 0;
    int64_t feed_ = 0;
    int64_t drink_ = 0;
    int64_t lastAskFeed_ = 0;
    std::vector<int> photos_;
    std::vector<uint32_t> skins_;
    std::vector<uint32_t> unlockSkins_;
    std::vector<PetExpListener*> expListeners_;
    std::mt19937 random_;
};

} // namespace game
