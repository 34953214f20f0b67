/*
 * Keeps the player's coins and items as integers in the secure settings and reads them anew for
 * each query. Food, water and fast passes share the small helpers below, hints are forwarded to
 * HintStore, and coins have their own path because they must convert an old balance and tell
 * listeners. Every change is stored before the animation or a listener runs, so whoever reads then
 * sees the new number.
 */
#include "game/economy/CoinManager.h"

#include "game/economy/CoinListener.h"
#include "game/economy/HintStore.h"
#include "game/economy/VirtualItem.h"
#include "game/storage/SecureSettings.h"

#include <algorithm>

namespace game {

namespace {

// A key not yet stored counts as 1, so a new player owns one of each item without anything being
// written.
int readItem(const char* key) {
    return SecureSettings::getInt(key, CoinManager::kDefaultItems);
}

// Takes one item, or changes nothing when the count is below 1, so the stored count cannot go
// negative here.
bool useItem(const char* key) {
    const int count = readItem(key);
    if (count < 1)
        return false;
    SecureSettings::setInt(key, count - 1);
    return true;
}

// Adds to what readItem reports, default included: 2 food for a player with no stored value makes
// 1 + 2 = 3.
bool addItem(const char* key, int count, VirtualItemType type) {
    if (count < 1)
        return false;
    SecureSettings::setInt(key, readItem(key) + count);
    RewardCelebration::celebrate(type, count);
    return true;
}

} // namespace

CoinManager& CoinManager::shared() {
    static CoinManager* instance =
        new CoinManager(); // never destroyed: listeners may outlive static teardown
    return *instance;
}

CoinManager::CoinManager() {
    transformV1();
}

// An old balance of 12 becomes 120 and replaces the new key's value instead of adding to it. With
// the old key at 0, later calls return early, so calling this on every read is harmless.
void CoinManager::transformV1() {
    const int old = SecureSettings::getInt(SecureSettings::kCoinsV1, 0);
    if (old <= 0)
        return;
    SecureSettings::setInt(SecureSettings::kCoinsV1, 0);
    SecureSettings::setInt(SecureSettings::kCoinsV2, old * 10);
}

int CoinManager::getCoins() const {
    // The store may be reloaded (another save file, a test's fresh install): an old balance that turns up
    // is converted before it is read, so it is never missed and never counted twice.
    transformV1();
    return SecureSettings::getInt(SecureSettings::kCoinsV2, kDefaultCoins);
}

// A negative count is refused because subtracting it would raise the balance. A count of 0
// succeeds and still tells the listeners.
bool CoinManager::useCoins(int count) {
    const int coins = getCoins();
    if (count < 0 || coins < count)
        return false;
    SecureSettings::setInt(SecureSettings::kCoinsV2, coins - count);
    notifyListeners();
    return true;
}

void CoinManager::addCoins(int count) {
    if (count < 1)
        return;
    // Going through getCoins() converts an old balance first, so the gain is added to the
    // converted value.
    SecureSettings::setInt(SecureSettings::kCoinsV2, getCoins() + count);
    RewardCelebration::celebrate(kItemCoin, count);
    notifyListeners();
}

int CoinManager::getFood() const {
    return readItem(SecureSettings::kFood);
}

int CoinManager::getWater() const {
    return readItem(SecureSettings::kWater);
}

int CoinManager::getFastPass() const {
    return readItem(SecureSettings::kFastPass);
}

void CoinManager::addFood(int count) {
    addItem(SecureSettings::kFood, count, kItemFood);
}

void CoinManager::addWater(int count) {
    addItem(SecureSettings::kWater, count, kItemWater);
}

void CoinManager::addFastPass(int count) {
    addItem(SecureSettings::kFastPass, count, kItemTicket);
}

bool CoinManager::useFood() {
    return useItem(SecureSettings::kFood);
}

bool CoinManager::useWater() {
    return useItem(SecureSettings::kWater);
}

bool CoinManager::useFastPass() {
    return useItem(SecureSettings::kFastPass);
}

// Hint changes are told to HintStore's listeners, not to the ones registered here.
int CoinManager::getHints() const {
    return HintStore::getInstance().getHints();
}

void CoinManager::addHints(int count) {
    HintStore::getInstance().addHints(count);
}

bool CoinManager::useHint() {
    return HintStore::getInstance().useHint();
}

void CoinManager::addListener(CoinListener* listener) {
    listeners_.push_back(listener);
}

void CoinManager::removeListener(CoinListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// The copy keeps the loop valid while the list changes; the search skips a listener that an
// earlier one removed.
void CoinManager::notifyListeners() {
    auto listeners = listeners_; // a listener may remove itself while being told
    for (CoinListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->onCoinChanged();
}

} // namespace game
