/*
 * Converts between dates, day counts from 1970-01-01, daily ids and month texts. today shifts UTC
 * seconds by the zone's offset and hands whole days to civilFromDays; poolIndex goes through
 * daysFromCivil instead, so consecutive dates take consecutive pool positions, wrapping at the
 * end. dateOfDailyId undoes dailyId for ids that hold a valid date.
 */
#include "server/DailyCalendar.h"

#include <cstdio>

namespace server {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-date algorithms).
int64_t DailyCalendar::daysFromCivil(const CivilDate& date) {
    // The year starts in March here, so the leap day comes last. 1970-01-01 has y = 1969, era 4,
    // yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are moved down first to get the floor.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (date.month + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate DailyCalendar::civilFromDays(int64_t days) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March, so 10 and 11 are January and February of the next year.
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int DailyCalendar::daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)))
        return 29;
    return days[(month - 1) % 12];
}

bool DailyCalendar::isValid(const CivilDate& date) {
    return date.year >= 1970 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= daysInMonth(date.year, date.month);
}

CivilDate DailyCalendar::today(int64_t utcSeconds) const {
    int64_t local = utcSeconds + zone_.offsetAt(utcSeconds);
    // Rounds down before 1970 too: local = -1 gives day -1, which is 1969-12-31, not day 0.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return civilFromDays(days);
}

int64_t DailyCalendar::dailyId(const CivilDate& date) {
    return kDailyIdBase + date.year * 10000 + date.month * 100 + date.day;
}

std::optional<CivilDate> DailyCalendar::dateOfDailyId(int64_t id) {
    int64_t rest = id - kDailyIdBase;
    if (rest <= 0 || rest > 99991231)
        return std::nullopt;
    CivilDate date{static_cast<int>(rest / 10000), static_cast<int>(rest / 100 % 100),
                   static_cast<int>(rest % 100)};
    if (!isValid(date))
        return std::nullopt;
    return date;
}

int64_t DailyCalendar::poolIndex(const CivilDate& date, int64_t poolSize) {
    int64_t days = daysFromCivil(date);
    int64_t index = days % poolSize;
    // The remainder takes the sign of days: -1 with 10 levels gives -1, then 9.
    return index < 0 ? index + poolSize : index;
}

std::string DailyCalendar::monthText(int year, int month) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d", year, month);
    return buffer;
}

// year and month are written only when the whole text is accepted.
bool DailyCalendar::parseMonth(const std::string& text, int& year, int& month) {
    if (text.size() != 7 || text[4] != '-')
        return false;
    int y = 0, m = 0;
    for (int i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return false;
        (i < 4 ? y : m) = (i < 4 ? y : m) * 10 + (text[i] - '0');
    }
    if (m < 1 || m > 12 || y < 1970)
        return false;
    year = y;
    month = m;
    return true;
}

} // namespace server
