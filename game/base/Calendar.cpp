/*
 * Does date arithmetic and naming in the device's local time zone. Unix seconds are split into a
 * local date, and questions about days are answered by turning that date into a running day
 * number. Month and year shifts share one routine that edits the date fields and converts back.
 * The names and the date postfix look up the language setting on each call, so they follow a
 * change at once.
 */
#include "game/base/Calendar.h"

#include "engine/base/Clock.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"

#include <algorithm>
#include <ctime>

namespace game {

namespace {

std::tm localDate(int64_t time) {
    std::time_t t = std::time_t(time);
    std::tm date{};
    localtime_r(&t, &date);
    return date;
}

bool isChinese() {
    return Settings::getLang() == kLanguageChinese;
}

const char* const kChineseMonths[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                        "七月", "八月", "九月", "十月", "十一月", "十二月"};

// Moves a local date by whole months, clamping the day; the clock time and daylight saving are left to
// mktime.
int64_t shiftMonths(int64_t time, int n, bool keepLastDay) {
    std::tm date = localDate(time);
    const int year = date.tm_year + 1900;
    const int month = date.tm_mon + 1;
    // Feb 28, 2023 is a last day, so one month later gives Mar 31. Without the flag it would give
    // Mar 28.
    const bool lastDay = keepLastDay && date.tm_mday == daysInMonth(year, month);

    // Months are counted in one running index, so year borders need no special case: January 2024
    // minus 1 is 24287, which divides into year 2023, month index 11.
    int index = (year * 12 + (month - 1)) + n;
    int newYear = index / 12;
    int newMonth = index % 12;
    // Division truncates toward zero, so a negative index can leave a negative remainder: -1
    // becomes month 11 of year -1.
    if (newMonth < 0) {
        newMonth += 12;
        --newYear;
    }
    const int length = daysInMonth(newYear, newMonth + 1);
    date.tm_year = newYear - 1900;
    date.tm_mon = newMonth;
    date.tm_mday = lastDay ? length : std::min(date.tm_mday, length);
    // The new date may lie on the other side of a clock change, so the old flag must not be
    // carried over.
    date.tm_isdst = -1;
    return int64_t(std::mktime(&date));
}

} // namespace

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(int year, int month) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return isLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

int getWeekDay(int year, int month, int day) {
    // Rata Die day 1 (0001-01-01) was a Monday.
    return getRataDieDay(year, month, day) % 7;
}

int getRataDieDay(int year, int month, int day) {
    int y = year;
    int m = month;
    if (month < 3) {
        y = year - 1;
        m = month + 12;
    }
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last. The month term gives the days since March 1: 0 for March, 31 for April, 61 for May.
    // 0001-01-01 becomes y 0, m 13: 306 + 1 - 306 = 1.
    return 365 * y + y / 4 - y / 100 + y / 400 + (153 * m - 457) / 5 + day - 306;
}

int getRataDieDay(int64_t time) {
    std::tm date = localDate(time);
    return getRataDieDay(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
}

bool isToday(int64_t time) {
    return getRataDieDay(time) == getRataDieDay(eng::Clock::nowSeconds());
}

int64_t addDays(int64_t time, int n) {
    // Widened before multiplying: 30,000 days are 2,592,000,000 seconds, more than a 32-bit int
    // holds.
    return time + int64_t(86400) * n;
}

int64_t addMonths(int64_t time, int n) {
    return shiftMonths(time, n, true);
}

int64_t addYears(int64_t time, int n) {
    // No last-day rule here: Feb 28, 2023 plus one year stays Feb 28, 2024, where addMonths with
    // 12 gives Feb 29.
    return shiftMonths(time, 12 * n, false);
}

std::string getMonthName(int month) {
    static const char* const kNames[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    if (month < 1 || month > 12)
        return "";
    return isChinese() ? kChineseMonths[month - 1] : kNames[month - 1];
}

std::string getAbbrMonthName(int month) {
    static const char* const kNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (month < 1 || month > 12)
        return "";
    return isChinese() ? kChineseMonths[month - 1] : kNames[month - 1];
}

std::string getDatePostfix(int n) {
    if (isChinese())
        return "日";
    return getOrdinalSuffix(n);
}

std::string getOrdinalSuffix(int n) {
    // 11, 12 and 13 take "th"; otherwise the last digit decides (21st, 22nd, 23rd).
    if (n % 100 >= 11 && n % 100 <= 13)
        return "th";
    switch (n % 10) {
    case 1:
        return "st";
    case 2:
        return "nd";
    case 3:
        return "rd";
    default:
        return "th";
    }
}

} // namespace game
