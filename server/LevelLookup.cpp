/*
 * Turns the level id a request names into the row that holds its content. A daily id goes first to
 * its date and from there to a slot in the daily pool, whose ids are read once per object and then
 * kept. The result carries both the requested id and the row id, which differ only for daily and
 * built-in levels.
 */
#include "server/LevelLookup.h"

namespace server {

const std::vector<int64_t>& LevelLookup::pool() {
    if (!pool_) {
        pool_.emplace();
        for (const DbRow& row : db_.query("SELECT id FROM levels WHERE pool = 1 ORDER BY id"))
            pool_->push_back(row.getInt(0));
    }
    return *pool_;
}

int64_t LevelLookup::poolLevelFor(const CivilDate& date) {
    const auto& levels = pool();
    if (levels.empty())
        return 0;
    return levels[static_cast<size_t>(DailyCalendar::poolIndex(date, static_cast<int64_t>(levels.size())))];
}

CivilDate LevelLookup::firstDailyMonth() {
    auto row = db_.queryOne("SELECT value FROM meta WHERE key = ?", {std::string("daily_start")});
    int year = 0, month = 0;
    if (row && DailyCalendar::parseMonth(row->getText(0), year, month))
        return {year, month, 1};
    CivilDate now = today();
    // DO NOTHING keeps a month that another process stored first, so a later insert cannot move
    // the start of the archive.
    db_.query("INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO NOTHING",
              {std::string("daily_start"), DailyCalendar::monthText(now.year, now.month)});
    return {now.year, now.month, 1};
}

std::optional<LevelRef> LevelLookup::resolve(int64_t id) {
    // No query is needed: built-in levels have no row, hence the zeros.
    if (id >= 1 && id <= kMaxBuiltinId)
        return LevelRef{LevelRef::Kind::kBuiltin, id, 0, 0};
    int64_t contentId = id;
    LevelRef::Kind kind = LevelRef::Kind::kServer;
    if (auto date = DailyCalendar::dateOfDailyId(id)) {
        // Days to come are not published yet.
        if (today() < *date)
            return std::nullopt;
        contentId = poolLevelFor(*date);
        kind = LevelRef::Kind::kDaily;
    }
    if (contentId == 0)
        return std::nullopt;
    auto row = db_.queryOne("SELECT author_id FROM levels WHERE id = ?", {contentId});
    if (!row)
        return std::nullopt;
    return LevelRef{kind, id, contentId, row->getInt(0)};
}

} // namespace server
