#pragma once

#include "server/DailyCalendar.h"
#include "server/Database.h"

#include <optional>
#include <vector>

namespace server {

// What a level id in a path stands for.
struct LevelRef {
    enum class Kind { kBuiltin, kServer, kDaily };
    Kind kind = Kind::kServer;
    int64_t id = 0;        // the id as the game sent it: finish times and averages are kept under it
    int64_t contentId = 0; // the level row that holds the picture, likes and comments (0 = built-in)
    int64_t authorId = 0;
};

// Resolves level ids: built-in ids (1..99,999, not stored here), server levels (100,000 on) and the
// daily puzzles' day ids, which show a level of the daily pool.
class LevelLookup {
public:
    static constexpr int64_t kMaxBuiltinId = 99'999;

    LevelLookup(DbConnection& db, const DailyCalendar& calendar, int64_t now)
        : db_(db), calendar_(calendar), now_(now) {}

    std::optional<LevelRef> resolve(int64_t id);
    // The pool level that `date` shows; 0 when the pool is empty.
    int64_t poolLevelFor(const CivilDate& date);
    CivilDate today() const { return calendar_.today(now_); }
    // The first month the daily archive lists (the month the database was created in).
    CivilDate firstDailyMonth();

private:
    const std::vector<int64_t>& pool();

    DbConnection& db_;
    const DailyCalendar& calendar_;
    int64_t now_;
    std::optional<std::vector<int64_t>> pool_;
};

} // namespace server
