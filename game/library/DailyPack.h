#pragma once

#include "game/library/PuzzlePack.h"

#include <cstdint>
#include <string>

namespace game {

class LevelData;

// One month of daily puzzles, newest first: with n levels the level of day d (1-based) is at position
// n - d. Its list is the month's list reply ("levels/daily/%d-%02d"), cached as "%d-%02d".
class DailyPack : public PuzzlePack {
public:
    // 0xFF000000 | (year * 100 + month): March 2019 is 0xFF0314AF.
    static int32_t idOf(int year, int month);
    static DailyPack* create(int year, int month, int count);

    std::string getCacheFile() const override;
    std::string getDownloadUrl() const override;
    // The year as decimal text.
    std::string getCatalogName() const override;
    // The month's name in upper case.
    std::string getName() const override;
    // "%d PUZZLES COLLECTED" with the month's count.
    std::string getDesc() const override;
    // The current month needs a download until it holds today's level; another month until it holds a
    // level for every day.
    bool shouldRefresh() const override;

    // The level of day `day`; none when the list holds fewer levels.
    LevelData* getLevelAtDay(int day);
    // The day of month of `level` (list length - its position); -1 when it is not in the list.
    int getDayOfLevel(const LevelData* level) const;
    // Today's level when this is the current local month; none otherwise.
    LevelData* getToday();
    // `level` is today's level of this month (the same id).
    bool isToday(const LevelData* level);
    bool isCurrentMonth() const;
    // Whether the list holds a level for every day of the month and every one of them is finished.
    bool isAllDone();

    // Reads the cache file while the list is empty, then downloads the month when shouldRefresh(). The
    // callback (optional) gets whether the list is now as fresh as it can be had: true without a
    // download, else the download's success.
    void loadData(Callback callback = nullptr);

    // Whether the month's reward was collected (kept by the PackStore's status file).
    bool isRewardCollected() const;
    // Records the month's reward as collected and saves the status file.
    void setRewardCollected();

    int year = 0;
    int month = 0;
    int count = 0;

private:
    DailyPack() : PuzzlePack(LevelDataSourceType::Daily) { catalog = kDaily; }
};

} // namespace game
