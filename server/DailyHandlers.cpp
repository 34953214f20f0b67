/*
 * Answers the public GET routes that list daily puzzles by month. month and currentMonth settle on
 * a year and month and share monthLevels, which pairs each published day with its pool level;
 * archives walks the months and gives their day counts. publishedDays is the common cut-off, so
 * future days appear in neither, and an empty pool gives empty lists.
 */
#include "server/DailyHandlers.h"

#include "server/LevelLookup.h"
#include "server/RecordWriter.h"
#include "server/RequestContext.h"

namespace server {
namespace {

using json = nlohmann::json;

// Days of the month published by today: every day for a past month, up to today for this one.
int publishedDays(const CivilDate& today, int year, int month) {
    // With today at 2024-02-05, February gives 5, January 31 and March 0.
    if (year == today.year && month == today.month)
        return today.day;
    if (year < today.year || (year == today.year && month < today.month))
        return DailyCalendar::daysInMonth(year, month);
    return 0;
}

bool hasPool(RequestContext& ctx) {
    return ctx.db.queryInt("SELECT COUNT(*) FROM levels WHERE pool = 1") > 0;
}

// The month's puzzles, the latest day first: day d of n is at position n - d.
json monthLevels(RequestContext& ctx, int year, int month) {
    LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
    CivilDate today = lookup.today();
    CivilDate first = lookup.firstDailyMonth();
    json list = json::array();
    if (!hasPool(ctx) || year < first.year || (year == first.year && month < first.month))
        return list;
    RecordWriter writer(ctx.db, ctx.userId);
    // One query loads the pool, keyed by column 0, so each day costs a map lookup. getInt(0) reads
    // the row before emplace moves it, since std::move alone changes nothing.
    std::map<int64_t, DbRow> pool;
    for (DbRow& row : writer.queryLevels("WHERE l.pool = 1", {}))
        pool.emplace(row.getInt(0), std::move(row));
    for (int day = publishedDays(today, year, month); day >= 1; --day) {
        CivilDate date{year, month, day};
        auto found = pool.find(lookup.poolLevelFor(date));
        // A day whose level is not in the map is left out. The row stays in the map, as another
        // day may show the same level.
        if (found != pool.end())
            list.push_back(writer.level(found->second, false, DailyCalendar::dailyId(date)));
    }
    return list;
}

ApiResponse archives(RequestContext& ctx) {
    LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
    CivilDate today = lookup.today();
    CivilDate first = lookup.firstDailyMonth();
    json list = json::array();
    if (hasPool(ctx)) {
        int year = today.year, month = today.month;
        // Runs from the current month back to the first one, both included.
        while (year > first.year || (year == first.year && month >= first.month)) {
            list.push_back({{"month", DailyCalendar::monthText(year, month)},
                            {"count", publishedDays(today, year, month)}});
            if (--month == 0) {
                month = 12;
                --year;
            }
        }
    }
    return jsonReply({{"archives", std::move(list)}});
}

ApiResponse month(RequestContext& ctx) {
    int year = 0, monthNumber = 0;
    if (!DailyCalendar::parseMonth(ctx.textParam("month"), year, monthNumber))
        throw ApiError(404, "not_found", "months are written like 2024-02");
    return jsonReply({{"levels", monthLevels(ctx, year, monthNumber)}});
}

ApiResponse currentMonth(RequestContext& ctx) {
    CivilDate today = ctx.config.calendar.today(ctx.now);
    return jsonReply({{"levels", monthLevels(ctx, today.year, today.month)}});
}

} // namespace

void DailyHandlers::addRoutes(Router& router) {
    // Taken as a {month}, archives would fail parseMonth and get the 404, so it has its own route.
    router.add("GET", "levels/daily/archives", Access::kPublic, archives);
    router.add("GET", "levels/daily/{month}", Access::kPublic, month);
    router.add("GET", "levels/daily", Access::kPublic, currentMonth);
}

} // namespace server
