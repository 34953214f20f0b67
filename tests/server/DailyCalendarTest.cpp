/*
 * Checks the date arithmetic behind the daily puzzles with plain values, needing neither a server
 * nor a database. Civil dates are turned into day numbers and ids and back again, month strings
 * are parsed, and a moment in time is mapped to the date in a configured zone. Tables of inputs
 * and expected results drive the loops, with the edges of months, leap years and zones as the
 * cases.
 */
#include "server/DailyCalendar.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using server::CivilDate;
using server::DailyCalendar;
using server::TimeZone;

TEST(DailyCalendar, CivilDatesAndMonthLengths) {
    const std::pair<CivilDate, int64_t> dates[] = {
        {{1970, 1, 1}, 0}, {{2000, 2, 29}, 11016}, {{2028, 3, 1}, 21244}, {{2026, 12, 31}, 20818}};
    for (auto [date, days] : dates) {
        EXPECT_EQ(DailyCalendar::daysFromCivil(date), days)
            << date.year << "-" << date.month << "-" << date.day;
        EXPECT_EQ(DailyCalendar::civilFromDays(days), date) << days;
    }
    // 2100 is divisible by 100 but not by 400, so its February has 28 days, while 2000 is
    // divisible by 400 and keeps 29.
    const std::tuple<int, int, int> months[] = {{2028, 2, 29}, {2100, 2, 28}, {2000, 2, 29},
                                                {2027, 2, 28}, {2027, 4, 30}, {2027, 12, 31}};
    for (auto [year, month, length] : months)
        EXPECT_EQ(DailyCalendar::daysInMonth(year, month), length) << year << "-" << month;

    int year = 0, month = 0;
    EXPECT_TRUE(DailyCalendar::parseMonth("2028-02", year, month));
    EXPECT_EQ(year * 100 + month, 202802);
    for (const char* bad : {"2028-2", "2028-13", "2028-00", "20a8-01", "2028/01", ""})
        EXPECT_FALSE(DailyCalendar::parseMonth(bad, year, month)) << bad;
}

TEST(DailyCalendar, DayIdsStayOutOfOtherRangesAndRoundTrip) {
    CivilDate leap{2028, 2, 29};
    int64_t id = DailyCalendar::dailyId(leap);
    // The id is 1000000000 plus the date written as 20280229.
    EXPECT_EQ(id, 1'020'280'229);
    EXPECT_LT(id, 2'147'483'647) << "fits the game's 32-bit ids";
    EXPECT_EQ(DailyCalendar::dateOfDailyId(id), leap);
    // 2027 has no 29 February. An id can still be computed from that date, but reading it back
    // must give no date.
    EXPECT_FALSE(DailyCalendar::dateOfDailyId(DailyCalendar::dailyId({2027, 2, 29})));
    EXPECT_FALSE(DailyCalendar::dateOfDailyId(150000));
    EXPECT_FALSE(DailyCalendar::dateOfDailyId(17));
}

TEST(DailyCalendar, TodayFollowsTheConfiguredZone) {
    std::string error;
    int64_t noonUtc = DailyCalendar::daysFromCivil({2028, 2, 29}) * 86400 + 12 * 3600;
    // At +14:00 noon is already 02:00 the next day. "UTC-12" means behind UTC, so 11:59 UTC is
    // 23:59 the day before. Los Angeles reaches midnight at 08:00 UTC, which is noon less four
    // hours.
    const std::tuple<const char*, int64_t, CivilDate> cases[] = {
        {"UTC", noonUtc, {2028, 2, 29}},
        {"+14:00", noonUtc, {2028, 3, 1}},
        {"UTC-12", noonUtc - 60, {2028, 2, 28}},
        {"Pacific/Kiritimati", noonUtc, {2028, 3, 1}},
        {"America/Los_Angeles", noonUtc - 4 * 3600 - 1, {2028, 2, 28}}, // 23:59:59 in winter (UTC-8)
        {"America/Los_Angeles", noonUtc - 4 * 3600, {2028, 2, 29}},
    };
    for (const auto& [zone, when, expected] : cases) {
        auto tz = TimeZone::load(zone, error);
        ASSERT_TRUE(tz) << error;
        EXPECT_EQ(DailyCalendar(*tz).today(when), expected) << zone;
    }
    // Summer time: Berlin is UTC+2 in July, UTC+1 in January.
    auto berlin = TimeZone::load("Europe/Berlin", error);
    ASSERT_TRUE(berlin) << error;
    EXPECT_EQ(berlin->offsetAt(DailyCalendar::daysFromCivil({2027, 7, 1}) * 86400), 7200);
    EXPECT_EQ(berlin->offsetAt(DailyCalendar::daysFromCivil({2027, 1, 1}) * 86400), 3600);

    for (const char* bad : {"Mars/Olympus", "../etc/passwd", "+25:00", ""})
        EXPECT_FALSE(TimeZone::load(bad, error)) << bad;
}

} // namespace
} // namespace servertest
