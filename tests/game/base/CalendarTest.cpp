/*
 * Checks the calendar helpers: month lengths, weekdays, day counts, date arithmetic and the names
 * shown to the player. Tables of dates drive most tests, and each failure message prints the date
 * at fault. Times are built with localTime and taken apart with local(), both in the machine's
 * time zone, so the expected dates hold wherever the tests run. Tests of "today" set the clock,
 * and tests of names set the language, before they ask.
 */
#include "game/base/Calendar.h"

#include "engine/base/Clock.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"

#include "tests/support/GameStorageFixture.h"

#include <ctime>

using namespace game;

namespace {

struct CalendarTest : testsupport::GameStorageFixture {
    // In the result tm_year counts from 1900 and tm_mon from 0, hence the + 1900 and + 1 in the
    // checks below.
    static std::tm local(int64_t time) {
        std::time_t t = std::time_t(time);
        std::tm date{};
        localtime_r(&t, &date);
        return date;
    }
};

} // namespace

TEST_F(CalendarTest, DaysInMonth) {
    struct Case {
        int year, month, days;
    };
    // A year divisible by 100 is a leap year only if 400 divides it as well: 2000 has 29 days in
    // February, 1900 and 2100 have 28.
    const Case cases[] = {{2026, 1, 31}, {2026, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
                          {2100, 2, 28}, {2026, 4, 30}, {2026, 6, 30}, {2026, 9, 30}, {2026, 11, 30},
                          {2026, 7, 31}, {2026, 8, 31}, {2026, 12, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST_F(CalendarTest, WeekDaysAndRataDie) {
    struct Case {
        int year, month, day, weekDay, rataDie;
    };
    // The two results agree: the weekday is the day count modulo 7, as in 719163 = 7 x 102737 + 4.
    // 29 February and 1 March 2000 are neighbours in the count.
    const Case cases[] = {
        {1, 1, 1, 1, 1},                                    // the epoch of the count, a Monday
        {1970, 1, 1, 4, 719163},                            // a Thursday
        {2000, 2, 29, 2, 730179},                           // a Tuesday
        {2000, 3, 1, 3, 730180},   {2026, 1, 1, 4, 739617}, // a Thursday
        {2026, 12, 25, 5, 739975},                          // a Friday
        {2024, 12, 31, 2, 739251},                          // a Tuesday
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getWeekDay(c.year, c.month, c.day), c.weekDay) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(getRataDieDay(c.year, c.month, c.day), c.rataDie)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // The weekday agrees with the C library's for a month of days.
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(getWeekDay(2026, 3, day), local(localTime(2026, 3, day, 12)).tm_wday) << day;
}

TEST_F(CalendarTest, TodayFollowsTheLocalDate) {
    // Half an hour before midnight: 0:00 on the 11th is only 30 minutes away and yet not today,
    // while 0:00 on the 10th, over 23 hours back, is. Dates are compared, not distances.
    eng::Clock::setNow(double(localTime(2026, 5, 10, 23, 30)));
    EXPECT_TRUE(isToday(localTime(2026, 5, 10, 0)));
    EXPECT_TRUE(isToday(localTime(2026, 5, 10, 23, 59, 59)));
    EXPECT_FALSE(isToday(localTime(2026, 5, 11, 0)));
    EXPECT_FALSE(isToday(localTime(2026, 5, 9, 23, 59, 59)));
    EXPECT_EQ(getRataDieDay(localTime(2026, 5, 10, 13)), getRataDieDay(2026, 5, 10));
    // A day is a fixed 86400 seconds here, so the result is 260200.
    EXPECT_EQ(addDays(1000, 3), 1000 + 3 * 86400);
}

TEST_F(CalendarTest, AddMonthsKeepsTheTimeOfDayAndClampsTheDay) {
    struct Case {
        int year, month, day, n, toYear, toMonth, toDay;
    };
    // The last day of a month goes to the last day of the target month, so 28 February 2026 gives
    // 31 March. In 2024 the 28th is not the last day and stays the 28th. Other days are cut to the
    // month's length, and negative counts cross years: May 2026 less 17 months is December 2024.
    const Case cases[] = {
        {2026, 1, 15, 1, 2026, 2, 15},    {2026, 1, 31, 1, 2026, 2, 28},   {2024, 1, 31, 1, 2024, 2, 29},
        {2026, 2, 28, 1, 2026, 3, 31},    {2024, 2, 28, 1, 2024, 3, 28},   {2026, 3, 30, 1, 2026, 4, 30},
        {2026, 11, 10, 3, 2027, 2, 10},   {2026, 1, 10, -1, 2025, 12, 10}, {2026, 3, 31, -1, 2026, 2, 28},
        {2026, 5, 20, -17, 2024, 12, 20}, {2026, 5, 20, 0, 2026, 5, 20},   {2026, 8, 31, 24, 2028, 8, 31},
    };
    for (const Case& c : cases) {
        std::tm date = local(addMonths(localTime(c.year, c.month, c.day, 14, 25, 7), c.n));
        EXPECT_EQ(date.tm_year + 1900, c.toYear) << c.year << "-" << c.month << "-" << c.day << " + " << c.n;
        EXPECT_EQ(date.tm_mon + 1, c.toMonth) << c.year << "-" << c.month << "-" << c.day << " + " << c.n;
        EXPECT_EQ(date.tm_mday, c.toDay) << c.year << "-" << c.month << "-" << c.day << " + " << c.n;
        // The clock time, 14:25:07, has to survive in local time even where the offset from UTC
        // differs between the two dates.
        EXPECT_EQ(date.tm_hour * 3600 + date.tm_min * 60 + date.tm_sec, 14 * 3600 + 25 * 60 + 7);
    }
    std::tm leap = local(addYears(localTime(2024, 2, 29, 8), 1));
    EXPECT_EQ(leap.tm_mon + 1, 2);
    EXPECT_EQ(leap.tm_mday, 28);
    std::tm plain = local(addYears(localTime(2023, 2, 28, 8), 1));
    EXPECT_EQ(plain.tm_mday, 28) << "years keep the date, they do not jump to the month's end";
}

TEST_F(CalendarTest, MonthNamesAndPostfixesFollowTheLanguage) {
    Settings::setLang(kLanguageEnglish);
    EXPECT_EQ(getMonthName(1), "January");
    EXPECT_EQ(getMonthName(12), "December");
    EXPECT_EQ(getAbbrMonthName(9), "SEP");
    // Months run from 1 to 12; numbers on either side give an empty name.
    EXPECT_EQ(getMonthName(0), "");
    EXPECT_EQ(getAbbrMonthName(13), "");
    // 11, 12 and 13 take "th" although 21, 22 and 23 follow their last digit.
    const std::pair<int, const char*> postfixes[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},
                                                     {11, "th"}, {12, "th"}, {13, "th"}, {21, "st"},
                                                     {22, "nd"}, {23, "rd"}, {30, "th"}, {31, "st"}};
    for (auto [n, postfix] : postfixes)
        EXPECT_EQ(getDatePostfix(n), postfix) << n;

    // The language is looked up at each call, so the same functions now answer in Chinese.
    Settings::setLang(kLanguageChinese);
    EXPECT_EQ(getMonthName(1), "一月");
    EXPECT_EQ(getAbbrMonthName(11), "十一月");
    EXPECT_EQ(getMonthName(12), "十二月");
    EXPECT_EQ(getDatePostfix(2), "日");
}
