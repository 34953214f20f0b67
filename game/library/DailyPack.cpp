/*
 * Ties a calendar month to its list of levels and translates between days and places in that list.
 * Year and month give the id, the cache name and the download path. The list runs newest first, so
 * a day is found by counting back from the list's length, which works only while the list has no
 * gaps. The day queries work on the list as it stands or as the cache file gives it, and loadData
 * is the step that starts a download.
 */
#include "game/library/DailyPack.h"

#include "game/base/Calendar.h"
#include "game/library/LevelData.h"
#include "game/library/PackStore.h"

#include "engine/base/Clock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace game {
namespace {

// Today's local date.
std::tm localToday() {
    std::time_t now = std::time_t(eng::Clock::nowSeconds());
    std::tm date{};
    localtime_r(&now, &date);
    return date;
}

std::string monthKey(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%d-%02d", year, month);
    return text;
}

} // namespace

int32_t DailyPack::idOf(int year, int month) {
    // The filled top byte makes the signed result negative, which keeps it apart from every
    // positive id.
    return int32_t(0xFF000000u | uint32_t(year * 100 + month));
}

DailyPack* DailyPack::create(int year, int month, int count) {
    auto* pack = new DailyPack();
    pack->year = year;
    pack->month = month;
    pack->count = count;
    // A pack made with year 0 and month 0 gets the plain id 0 instead of a month id.
    pack->id = year == 0 && month == 0 ? 0 : idOf(year, month);
    pack->autorelease();
    return pack;
}

std::string DailyPack::getCacheFile() const {
    return monthKey(year, month);
}

std::string DailyPack::getDownloadUrl() const {
    return "levels/daily/" + monthKey(year, month);
}

std::string DailyPack::getCatalogName() const {
    return std::to_string(year);
}

std::string DailyPack::getName() const {
    std::string text = getMonthName(month);
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string DailyPack::getDesc() const {
    return std::to_string(count) + " PUZZLES COLLECTED";
}

bool DailyPack::isCurrentMonth() const {
    const std::tm today = localToday();
    // tm_year counts from 1900 and tm_mon from 0, so March 2019 is held as 119 and 2.
    return year == today.tm_year + 1900 && month == today.tm_mon + 1;
}

bool DailyPack::shouldRefresh() const {
    // Compares the number of levels, not their dates: on the 10th a list of 9 is one short and has
    // to be refreshed.
    const int wanted = isCurrentMonth() ? localToday().tm_mday : daysInMonth(year, month);
    return getCount() < wanted;
}

LevelData* DailyPack::getLevelAtDay(int day) {
    loadIfEmpty();
    if (day < 1 || day > getCount())
        return nullptr;
    // With 10 levels, day 10 is at position 0 and day 1 at position 9.
    return getLevels()[size_t(getCount() - day)].get();
}

int DailyPack::getDayOfLevel(const LevelData* level) const {
    if (!level)
        return -1;
    int position = indexOf(level);
    if (position < 0 && level->id != 0)
        if (const LevelData* same = findById(level->id))
            position = indexOf(same); // a copy of the month's level
    return position < 0 ? -1 : getCount() - position;
}

void DailyPack::loadData(Callback callback) {
    loadIfEmpty();
    if (!shouldRefresh()) {
        // Here the callback runs before loadData returns, so the caller must be ready for it when
        // making the call.
        if (callback)
            callback(true);
        return;
    }
    download(std::move(callback));
}

bool DailyPack::isRewardCollected() const {
    return PackStore::shared().isRewardCollected(this);
}

void DailyPack::setRewardCollected() {
    PackStore::shared().setRewardCollected(this);
}

LevelData* DailyPack::getToday() {
    return isCurrentMonth() ? getLevelAtDay(localToday().tm_mday) : nullptr;
}

bool DailyPack::isAllDone() {
    loadIfEmpty();
    // This check has to come first: all_of is true for an empty list and would also pass a month
    // that is only partly there.
    if (getCount() < daysInMonth(year, month))
        return false;
    return std::all_of(getLevels().begin(), getLevels().end(),
                       [](const auto& level) { return level->isFinished(); });
}

bool DailyPack::isToday(const LevelData* level) {
    LevelData* today = getToday();
    return level && today && today->id == level->id;
}

} // namespace game
