#pragma once

#include <cstdint>
#include <string>

namespace game {

// Date helpers in local time. Times are Unix seconds; "today" comes from eng::Clock. Months run 1 to 12.

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// 0 = Sunday ... 6 = Saturday.
int getWeekDay(int year, int month, int day);
// The day count of the proleptic Gregorian calendar (day 1 is 0001-01-01), so two dates subtract to the
// days between them.
int getRataDieDay(int year, int month, int day);
int getRataDieDay(int64_t time);
bool isToday(int64_t time);

int64_t addDays(int64_t time, int n);
// The same local time of day n months later (n may be negative). The day of month is clamped to the new
// month's length, and the last day of a month stays the last day: Jan 31 + 1 is Feb 28 (or 29), and
// Feb 28 of a common year + 1 is Mar 31.
int64_t addMonths(int64_t time, int n);
// The same local date and time n years later; Feb 29 becomes Feb 28 in a common year.
int64_t addYears(int64_t time, int n);

// "January" ... "December" and "JAN" ... "DEC"; "一月" ... "十二月" for both when the game is in Chinese;
// empty outside 1 to 12.
std::string getMonthName(int month);
std::string getAbbrMonthName(int month);
// The ordinal suffix of a day number ("st" for 1 and 21, "nd", "rd", "th" for 11 to 13 and the rest);
// "日" in Chinese.
std::string getDatePostfix(int n);
// The English ordinal suffix of a number in any language: "st" (1, 21), "nd" (2, 22), "rd" (3, 23), "th"
// for 11 to 13 and the rest.
std::string getOrdinalSuffix(int n);

} // namespace game
