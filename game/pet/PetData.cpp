/*
 * Runs the dog's life from a few saved values: level, bricks and the clock times of departure,
 * last meal and last drink. Questions such as isBack or isHungry compare those times with the
 * clock at each call, whereas state_ moves only when a method sets it. Methods that change saved
 * fields also queue an encrypted save. At the first load the record is read, out-of-range values
 * are corrected and the state is derived. A return needs getNewGift before confirmBack, since the
 * gift depends on the level before the rise.
 */
#include "game/pet/PetData.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/AsyncTaskPool.h"
#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/base/ListText.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/Random.h"
#include "game/pet/SkinManager.h"
#include "game/storage/EncryptedFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace game {

namespace {

// Empty before the first load and after unload, which is how load knows that it must read the
// file.
std::unique_ptr<PetData>& instance() {
    static std::unique_ptr<PetData> pet;
    return pet;
}

const char* const kPhotoNames[PetData::kPhotoCount] = {
    "San Francisco",  "NewYork",    "Redwood National Park", "Hawaii",
    "Space flight",   "Cairo",      "Leaning Tower Pisa",    "Mount Fuji",
    "Fireworks show", "The aurora", "The Sahara Desert",     "Mirror of sky",
};

template <typename T>
bool contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::vector<uint32_t> toIds(const std::vector<int>& values) {
    return std::vector<uint32_t>(values.begin(), values.end());
}

// A stored time of the future (a clock set back since) counts as now.
int64_t notAfter(int64_t time, int64_t now) {
    return time > now ? now : time;
}

} // namespace

int getLevelExp(int lv) {
    if (lv == 1)
        return 15;
    if (lv == 2)
        return 25;
    if (lv == 3)
        return 30;
    if (lv >= 14)
        return 60;
    return 40;
}

int getLeaveDuration(int lv) {
    return lv < 4 ? 0 : 7200;
}

// Seeded from the game's clock, not the system's entropy: each launch differs, and a replay (whose clock
// is manual, starting at the recorded wall time) draws the dog's reactions again as recorded.
PetData::PetData()
    : random_(uint32_t(eng::Clock::monotonicNanos()) ^ uint32_t(eng::Clock::nowSeconds()) ^ 0x9E3779B9u) {}

PetData* PetData::load() {
    auto& pet = instance();
    if (!pet) {
        // The instance is in place before read runs, so a nested call to load would get it instead
        // of starting a second one.
        pet.reset(new PetData());
        pet->read();
    }
    return pet.get();
}

void PetData::unload() {
    instance().reset();
}

int64_t PetData::now() {
    return eng::Clock::nowSeconds();
}

void PetData::read() {
    // A missing file, or one that does not decrypt or parse, keeps the defaults: a new dog.
    auto object = EncryptedFile::readObject(kFileName, nimbo::BuildConfig::shared().petKey);
    if (object) {
        opt(*object, "name", name_);
        opt(*object, "lv", lv_);
        opt(*object, "exp", exp_);
        // Levels start at 1 and bricks at 0, whatever the file holds.
        lv_ = std::max(lv_, 1);
        exp_ = std::max(exp_, 0);
        const int64_t current = now();
        int32_t time = 0;
        if (opt(*object, "leave", time))
            leave_ = notAfter(time, current);
        time = 0;
        if (opt(*object, "feed", time))
            feed_ = notAfter(time, current);
        time = 0;
        if (opt(*object, "drink", time))
            drink_ = notAfter(time, current);
        std::string text;
        if (opt(*object, "photos", text))
            photos_ = parseInts(text);
        text.clear();
        if (opt(*object, "skins", text))
            skins_ = toIds(parseInts(text));
        text.clear();
        if (opt(*object, "unlockSkins", text))
            unlockSkins_ = toIds(parseInts(text));
        const SkinManager& catalogue = SkinManager::getInstance();
        // Ids the skin catalogue does not know are dropped from both lists.
        auto invalid = [&catalogue](uint32_t id) { return !catalogue.isValid(id); };
        skins_.erase(std::remove_if(skins_.begin(), skins_.end(), invalid), skins_.end());
        unlockSkins_.erase(std::remove_if(unlockSkins_.begin(), unlockSkins_.end(), invalid),
                           unlockSkins_.end());
    } else {
        eng::log("pet: no readable saved dog, a new one starts");
    }
    // Covers a new dog as well as a saved one whose worn items were all dropped.
    if (skins_.empty())
        skins_ = SkinManager::getInstance().getDefaultItems();
    // Below level 4 a trip takes no time, so a completed level opens as already back: level 2 with
    // 25 bricks and no departure gives kBack.
    if ((isLeaving() && lv_ < 4) || isBack())
        state_ = kBack;
    else if (!isHome())
        state_ = kAway;
    else
        state_ = kHome;
}

// The lists are stored as joined text, the form read parses. The state and the time of the last
// feeding question are left out.
nlohmann::json PetData::toJson() const {
    return {
        {"drink", drink_},
        {"exp", exp_},
        {"feed", feed_},
        {"leave", leave_},
        {"lv", lv_},
        {"name", name_},
        {"photos", join(photos_)},
        {"skins", join(skins_)},
        {"unlockSkins", join(unlockSkins_)},
    };
}

void PetData::saveData() {
    nlohmann::json object = toJson();
    std::string key = nimbo::BuildConfig::shared().petKey;
    // The task captures its own data and not the record, so later changes or unload cannot disturb
    // a queued write.
    eng::AsyncTaskPool::getInstance().enqueue([object = std::move(object), key = std::move(key)] {
        EncryptedFile::writeObject(kFileName, key, object);
    });
}

std::string PetData::getName() const {
    return name_.empty() ? "PUG" : name_;
}

void PetData::setName(const std::string& name) {
    name_ = name;
    saveData();
}

void PetData::setState(kState state) {
    if (state == state_)
        return;
    state_ = state;
    notify([](PetListener* listener) { listener->onPetStateChanged(); });
}

bool PetData::isLeaving() const {
    return leave_ == 0 && exp_ >= getLevelExp(lv_);
}

bool PetData::isBack() const {
    // Below level 4 the length is 0, so this holds as soon as a departure time is set.
    return leave_ >= 1 && now() - leave_ >= getLeaveDuration(lv_);
}

bool PetData::isHome() const {
    return !isLeaving() && leave_ == 0;
}

int PetData::getUpgradeProgress() const {
    // Level 2 with 20 bricks: 20 * 100 / 25 = 80.
    return std::min(100, exp_ * 100 / getLevelExp(lv_));
}

void PetData::addExp() {
    exp_ += 1;
    // The brick that completes the level, the 15th at level 1, is reported as a state change and
    // not to the brick listeners.
    if (isLeaving())
        setState(kLeaving);
    else
        notifyExpChanged();
    saveData();
}

void PetData::addExpListener(PetExpListener* listener) {
    expListeners_.push_back(listener);
}

void PetData::removeExpListener(PetExpListener* listener) {
    expListeners_.erase(std::remove(expListeners_.begin(), expListeners_.end(), listener),
                        expListeners_.end());
}

void PetData::notifyExpChanged() {
    // Walking by index with a fresh size check lets a listener add another during the round; the
    // new one is called too.
    for (size_t i = 0; i < expListeners_.size(); ++i)
        expListeners_[i]->onPetExpChanged();
}

bool PetData::shouldShowTabs() const {
    if (state_ == kBack || state_ == kGift)
        return false;
    if (lv_ > 2)
        return true;
    // At levels 1 and 2 the tabs depend on the player having a level of their own.
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    return mine && mine->getCount() > 0;
}

void PetData::leave() {
    // The trip is complete and its save queued before setState, so listeners see the final values.
    // Level 3 goes straight to kBack, level 4 to kAway with 7200 seconds left.
    exp_ = 0;
    leave_ = now();
    saveData();
    rescheduleBackNotification();
    setState(isBack() ? kBack : kAway);
}

int PetData::getBackTime() const {
    if (leave_ == 0)
        return 0;
    // A clock set back after departure gives a negative time, which counts as 0 so that the wait
    // never exceeds the full trip.
    const int64_t elapsed = std::max<int64_t>(0, now() - leave_);
    const int64_t remaining = getLeaveDuration(lv_) - elapsed;
    return remaining > 0 ? int(remaining) : 0;
}

int PetData::getBackProgress() const {
    // 72 seconds are one percent of 7200: with 3600 left this gives 100 - 50 = 50. Without a trip
    // it gives 100.
    return 100 - getBackTime() / 72;
}

void PetData::boostBack() {
    if (leave_ <= 0)
        return;
    // An earlier departure shortens the wait: 6000 seconds left become 4200. The state stays as it
    // is, even when this ends the trip.
    leave_ -= kBoostBackSeconds;
    saveData();
    rescheduleBackNotification();
}

void PetData::boostTime(int seconds) {
    if (leave_ <= 0)
        return;
    leave_ -= seconds;
    saveData();
}

void PetData::rescheduleBackNotification() {
    // Cancelled even when no time is left, so a notification for an earlier end does not remain.
    nimbo::cancelNotification(kBackNotificationId);
    const int left = getBackTime();
    if (left > 0)
        nimbo::scheduleNotification(kBackNotificationId, left, L_STR(179), L_STR(180));
}

void PetData::confirmBack() {
    // A repeated call finds the dog at home and cannot add a second level.
    if (state_ == kHome)
        return;
    lv_ += 1;
    exp_ = 0;
    leave_ = 0;
    // With both times at 0 the dog comes home hungry and thirsty.
    feed_ = 0;
    drink_ = 0;
    saveData();
    setState(kHome);
}

// A fixed item goes first. Otherwise level 5 gives a photo, and from level 7 a draw gives one in
// 10 of 100 cases while photos are missing. When no random item is left to unlock, a photo is the
// fallback.
PetGift PetData::getNewGift() {
    SkinManager& skins = SkinManager::getInstance();
    if (uint32_t fixed = skins.unlockFixItem())
        return {false, fixed};
    bool photo = lv_ == 5;
    if (!photo && lv_ >= 7 && hasMorePhoto() && randomBelow(random_, 100) + 1 <= 10)
        photo = true;
    if (!photo) {
        if (uint32_t item = skins.unlockRandomItem())
            return {false, item};
    }
    const int index = getGiftPhoto();
    savePhoto(index);
    return {true, uint32_t(index)};
}

// Prefers photos not yet owned: with only 3 and 7 missing, a draw of 1 gives 7. With the set
// complete it repeats one, which savePhoto then ignores.
int PetData::getGiftPhoto() {
    std::vector<int> missing;
    for (int i = 0; i < kPhotoCount; ++i)
        if (!contains(photos_, i))
            missing.push_back(i);
    if (missing.empty())
        return int(randomBelow(random_, kPhotoCount));
    return missing[randomBelow(random_, uint32_t(missing.size()))];
}

void PetData::savePhoto(int index) {
    if (contains(photos_, index))
        return;
    photos_.push_back(index);
    saveData();
}

// File names count from 1, so index 0 is "photo/1.png".
std::string PetData::getPhotoRes(int index) {
    // The photo pictures are frames of the pet sheet (pixel art, drawn scaled up).
    return "photo/" + std::to_string(index + 1) + ".png";
}

std::string PetData::getPhotoName(int index) {
    return index >= 0 && index < kPhotoCount ? kPhotoNames[index] : std::string();
}

bool PetData::isHungry() const {
    // A level 1 dog is never hungry, nor is one that is away; the same holds for thirst.
    return lv_ != 1 && isHome() && now() - feed_ > kHungrySeconds;
}

bool PetData::isThirsty() const {
    return lv_ != 1 && isHome() && now() - drink_ > kHungrySeconds;
}

bool PetData::wantFood() const {
    // Unlike isHungry, this ignores level and trip and needs only five minutes since the last
    // meal.
    return now() - feed_ > kFeedIntervalSeconds;
}

bool PetData::wantWater() const {
    return now() - drink_ > kFeedIntervalSeconds;
}

void PetData::feed() {
    feed_ = now();
    saveData();
}

void PetData::drink() {
    drink_ = now();
    saveData();
}

int PetData::getDefaultFeedType() const {
    const bool hungry = isHungry();
    const bool thirsty = isThirsty();
    // When both are due, the one neglected longer wins; equal times give food.
    if (hungry && thirsty)
        return drink_ < feed_ ? 2 : 1;
    if (hungry)
        return 1;
    if (thirsty)
        return 2;
    return 0;
}

bool PetData::shouldAskFeed() {
    if (!isHome() || !isHungry() || !isThirsty())
        return false;
    const CoinManager& coins = CoinManager::shared();
    // One way to provide a meal is enough: stock, coins or a ready ad.
    const bool canFeed = coins.getFood() != 0 || coins.getWater() != 0 || coins.getCoins() >= kMealCoins ||
                         AdManager::getInstance().isReady(kAdFood);
    if (!canFeed)
        return false;
    const int64_t current = now();
    // 0 means not asked since the record was loaded, so the first question need not wait. The time
    // is kept only when the answer is yes.
    if (lastAskFeed_ != 0 && current - lastAskFeed_ < kAskFeedIntervalSeconds)
        return false;
    lastAskFeed_ = current;
    return true;
}

void PetData::changeSkinItem(uint32_t id) {
    // At most one item of a group is worn through this method, so the match decides between
    // adding, taking off and swapping.
    auto worn = std::find_if(skins_.begin(), skins_.end(),
                             [id](uint32_t skin) { return SkinManager::isSameGroup(skin, id); });
    if (worn == skins_.end()) {
        skins_.push_back(id);
        notify([id](PetListener* listener) { listener->onSkinItemAdded(id); });
        saveData();
        return;
    }
    if (*worn == id) {
        // Such an item can be swapped for another of its group but not taken off.
        if (SkinManager::isFixedHouseItem(id))
            return;
        skins_.erase(worn);
        notify([id](PetListener* listener) { listener->onSkinItemRemoved(id); });
        saveData();
        return;
    }
    // Copied first, since erase invalidates the iterator. Each notification follows its change to
    // the list, so isSkinItemOn already agrees with it.
    const uint32_t old = *worn;
    skins_.erase(worn);
    notify([old](PetListener* listener) { listener->onSkinItemRemoved(old); });
    skins_.push_back(id);
    notify([id](PetListener* listener) { listener->onSkinItemAdded(id); });
    saveData();
}

bool PetData::isSkinItemOn(uint32_t id) const {
    return contains(skins_, id);
}

// Records ownership only; wearing the item takes changeSkinItem.
void PetData::unlockSkinItem(uint32_t id) {
    if (contains(unlockSkins_, id))
        return;
    unlockSkins_.push_back(id);
    saveData();
}

} // namespace game
