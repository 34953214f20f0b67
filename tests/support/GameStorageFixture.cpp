/*
 * Swaps the process-wide writable path, save-file keys and clock for test values, and puts the old
 * ones back afterwards. The stores are unloaded on both sides of the swap: after the new values
 * are in place, so the next use reads the test's directory, and before the old ones return, so
 * nothing loaded by a test carries over.
 */
#include "tests/support/GameStorageFixture.h"

#include "engine/base/Clock.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "game/base/BuildConfig.h"
#include "game/library/BigLevelStore.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/pet/PetData.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"

#include <ctime>

namespace testsupport {

namespace {

// The game's stores forgotten and the database closed, so that the next use reads the files again.
void unloadStores() {
    game::SecureSettings::unload();
    game::PetData::unload();
    game::AccountManager::unload();
    game::StateManager::unload();
    game::BigLevelStore::unload();
    game::DbHelper::close();
}

} // namespace

void GameStorageFixture::SetUp() {
    auto& files = eng::FileUtils::getInstance();
    previousWritablePath_ = files.getWritablePath();
    files.setWritablePath(dir_.str());

    auto& config = nimbo::BuildConfig::shared();
    previousSecureKey_ = config.secureSettingsKey;
    previousAccountKey_ = config.accountKey;
    previousPetKey_ = config.petKey;
    config.secureSettingsKey = "Ny5kRd2UfJ8sWq4E";
    config.accountKey = "Wq3mPv8LxT2nBc6H";
    config.petKey = "Wq3mPv8LxT2nBc6H";

    clockWasManual_ = eng::Clock::isManual();
    previousNow_ = eng::Clock::now();
    // Time stands at local noon on 1 January 2026 until a test moves it.
    eng::Clock::setManual(double(localTime(2026, 1, 1, 12)));
    unloadStores();
}

void GameStorageFixture::TearDown() {
    eng::AsyncTaskPool::getInstance().waitUntilIdle(); // saves still running land before the directory goes
    unloadStores();
    // A clock that was already manual goes back to its earlier reading; otherwise system time
    // resumes.
    if (clockWasManual_)
        eng::Clock::setManual(previousNow_);
    else
        eng::Clock::useSystemTime();
    auto& config = nimbo::BuildConfig::shared();
    config.secureSettingsKey = previousSecureKey_;
    config.accountKey = previousAccountKey_;
    config.petKey = previousPetKey_;
    eng::FileUtils::getInstance().setWritablePath(previousWritablePath_);
}

// tm counts years from 1900 and months from 0, so 2026, 1, 1, 12 becomes year 126, month 0, day 1,
// hour 12. mktime carries values out of range: hour 24 is the next day's midnight.
int64_t GameStorageFixture::localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    date.tm_isdst = -1;
    return int64_t(std::mktime(&date));
}

} // namespace testsupport
