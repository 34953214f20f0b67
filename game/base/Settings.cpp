/*
 * Reads and writes small preferences through the engine's key-value store and derives a few
 * answers from them, such as the language, the days since first launch and the player's age. The
 * typed setters flush after writing, and the named accessors go through them. Missing values are
 * recognised by sentinels: 0 for times and -1 for the language.
 */
#include "game/base/Settings.h"

#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "game/base/Language.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"

#include <ctime>

namespace game {

namespace {

eng::UserDefault& store() {
    return eng::UserDefault::getInstance();
}

constexpr int64_t kSecondsPerDay = 86400;

} // namespace

bool Settings::getBool(const std::string& key, bool defaultValue) {
    return store().getBool(key, defaultValue);
}

int Settings::getInt(const std::string& key, int defaultValue) {
    return store().getInt(key, defaultValue);
}

std::string Settings::getString(const std::string& key) {
    return store().getString(key, "");
}

void Settings::set(const std::string& key, bool value) {
    store().setBool(key, value);
    store().flush();
}

void Settings::set(const std::string& key, int value) {
    store().setInt(key, value);
    store().flush();
}

void Settings::set(const std::string& key, const std::string& value) {
    store().setString(key, value);
    store().flush();
}

bool Settings::isMusicOn(bool defaultValue) {
    return getBool(kMusicOn, defaultValue);
}

void Settings::setMusicOn(bool on) {
    set(kMusicOn, on);
    // The switch must be stored before this point: Sounds::playBackgroundMusic reads it back and
    // returns without playing while it is off.
    if (on)
        Sounds::playBackgroundMusic(false);
    else
        Sounds::stopBackgroundMusic();
}

bool Settings::isSoundOn() {
    return getBool(kSoundOn, true);
}

void Settings::setSoundOn(bool on) {
    set(kSoundOn, on);
}

int Settings::getLang() {
    int language = getInt(kLang, -1);
    if (language != -1)
        return language;
    return languageFromCode(nimbo::getLanguage());
}

void Settings::setLang(int language) {
    set(kLang, language);
}

int Settings::getLaunchDays() {
    const int64_t first = getInt(kFirstLaunchTime, 0);
    if (first == 0)
        return 0;
    const int64_t elapsed = eng::Clock::nowSeconds() - first;
    // Integer division drops the part day: 86399 seconds give 0 and 180000 give 2. A clock set
    // back before the first launch also gives 0.
    return elapsed <= 0 ? 0 : int(elapsed / kSecondsPerDay);
}

int Settings::getUserAge() {
    const int64_t birth = getInt(kBirthDay, 0);
    const int64_t now = eng::Clock::nowSeconds();
    if (birth == 0 || birth >= now)
        return -1;
    std::time_t birthTime = std::time_t(birth);
    std::time_t nowTime = std::time_t(now);
    std::tm born{};
    std::tm today{};
    localtime_r(&birthTime, &born);
    localtime_r(&nowTime, &today);
    int age = today.tm_year - born.tm_year;
    // The year difference is one too many until this year's birthday arrives. Born 20 May 2010 and
    // asked on 19 May 2024, 14 drops to 13; on 20 May it stays 14.
    if (today.tm_mon < born.tm_mon || (today.tm_mon == born.tm_mon && today.tm_mday < born.tm_mday))
        --age;
    return age;
}

} // namespace game
