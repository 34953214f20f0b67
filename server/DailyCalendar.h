#pragma once

#include "server/TimeZone.h"

#include <cstdint>
#include <optional>
#include <string>

namespace server {

// A calendar date.
struct CivilDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31

    bool operator==(const CivilDate&) const = default;
    auto operator<=>(const CivilDate&) const = default;
};

// The server's daily-puzzle calendar: which date it is in the configured time zone, and the ids that
// stand for one day's puzzle. A day's puzzle has its own id (kDailyIdBase + yyyymmdd), so that finish
// times, averages and "finished" marks belong to the day, while likes and comments go to the pool
// level it shows; the pool level of a date is a pure function of the date and the pool.
class DailyCalendar {
public:
    static constexpr int64_t kDailyIdBase = 1'000'000'000;

    explicit DailyCalendar(TimeZone zone) : zone_(std::move(zone)) {}

    const TimeZone& zone() const { return zone_; }
    CivilDate today(int64_t utcSeconds) const;

    static int64_t daysFromCivil(const CivilDate& date);
    static CivilDate civilFromDays(int64_t days);
    static int daysInMonth(int year, int month);
    static bool isValid(const CivilDate& date);

    static int64_t dailyId(const CivilDate& date);
    static std::optional<CivilDate> dateOfDailyId(int64_t id);
    // The position in a pool of `poolSize` levels that the date shows (poolSize > 0).
    static int64_t poolIndex(const CivilDate& date, int64_t poolSize);

    // "2024-02" and back.
    static std::string monthText(int year, int month);
    static bool parseMonth(const std::string& text, int& year, int& month);

private:
    TimeZone zone_;
};

} // namespace server
