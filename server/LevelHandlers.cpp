/*
 * Answers the level requests: addRoutes binds each path to a handler, which takes its parameters
 * from the RequestContext and returns an ApiResponse or throws ApiError. Reads go through a
 * RecordWriter made for the request; changes go to LevelStore, with ownLevel run first for an
 * existing level. The recent and hot lists and single levels are built into RecordCache entries
 * shared between viewers, so nothing about one viewer may enter them; likes are merged in as the
 * reply is written.
 */
#include "server/LevelHandlers.h"

#include "server/LevelLookup.h"
#include "server/LevelStore.h"
#include "server/RecordWriter.h"
#include "server/RequestContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace server {
namespace {

using json = nlohmann::json;

// The leading space lets it follow an ORDER BY clause directly.
const std::string kLimit = " LIMIT " + std::to_string(LevelHandlers::kListLimit);

// {"levels": [...]} (and "user" when given: a user record's text, empty for none) written as text.
ApiResponse listReply(RecordWriter& writer, const DbRows& rows, const std::string* user = nullptr) {
    ApiResponse response;
    response.body = "{\"levels\":" + writer.levelsText(rows);
    if (user)
        response.body += ",\"user\":" + (user->empty() ? std::string("null") : *user);
    response.body += "}";
    return response;
}

// A public list kept for a while (RecordCache): built by `rowsOf` only when nothing fresh is kept; the
// viewer's own likes are read on every request.
ApiResponse keptList(RequestContext& ctx, const std::string& key,
                     const std::function<DbRows(RecordWriter&)>& rowsOf) {
    RecordWriter writer(ctx.db, ctx.userId);
    RecordCache::EntryPtr entry = ctx.keptEntry(key);
    if (!entry) {
        DbRows rows = rowsOf(writer);
        std::vector<int64_t> authors;
        authors.reserve(rows.size());
        // Collects the author ids first, so prefetchUsers gets them in one call before levelParts
        // runs for each row.
        for (const DbRow& row : rows)
            authors.push_back(row.getInt(4));
        writer.prefetchUsers(authors);
        auto built = std::make_shared<RecordCache::Entry>();
        built->records.reserve(rows.size());
        for (const DbRow& row : rows)
            built->records.push_back(writer.levelParts(row, false));
        // Kept before the move, which leaves `built` null. The kept entry is the one used below,
        // so it must not change from here on.
        ctx.keep(key, built);
        entry = std::move(built);
    }
    ApiResponse response;
    response.body = "{\"levels\":" +
                    RecordCache::arrayText(entry->records, writer.likedAmong(RecordCache::likeKeys(entry->records))) +
                    "}";
    return response;
}

// A level the player may change: it exists and the player wrote it.
int64_t ownLevel(RequestContext& ctx) {
    // The missing level is ruled out before the author is compared, so an unknown id gives 404 and
    // another player's level 409. Callers use the returned id only after both checks.
    int64_t id = ctx.idParam("id");
    auto row = ctx.db.queryOne("SELECT author_id FROM levels WHERE id = ?", {id});
    if (!row)
        throw ApiError(404, "not_found", "no such level");
    if (row->getInt(0) != ctx.userId)
        throw ApiError(409, "not_author", "only the author may change this level");
    return id;
}

// Passes id 0 where updateLevel passes an existing id. A throw from takeRate ends the request
// before anything is saved.
ApiResponse publish(RequestContext& ctx) {
    LevelStore::takeRate(ctx, "publish", ctx.config.publishLimit);
    return jsonReply(LevelStore::save(ctx, ctx.userId, 0));
}

// Ownership comes first, so a request for someone else's level never reaches takeRate. The rate
// name and limit are the same as for publish.
ApiResponse updateLevel(RequestContext& ctx) {
    int64_t id = ownLevel(ctx);
    LevelStore::takeRate(ctx, "publish", ctx.config.publishLimit);
    return jsonReply(LevelStore::save(ctx, ctx.userId, id));
}

// ownLevel runs as an argument, so its throw keeps remove from being called. Success replies with
// an empty object.
ApiResponse deleteLevel(RequestContext& ctx) {
    LevelStore::remove(ctx, ownLevel(ctx));
    return jsonReply(json::object());
}

// One level by id: a server level, or a daily puzzle under its day id. Built-in levels live in the game.
// The record is kept for a while like the lists; the viewer's own like is read on every request.
ApiResponse getLevel(RequestContext& ctx, bool pictureOnly) {
    int64_t id = ctx.idParam("id");
    // Uses the requested id, not the content id, because the kept record is written with the id
    // asked for. The "level/" prefix keeps it apart from list keys such as "levels/hot".
    const std::string key = "level/" + std::to_string(id);
    RecordWriter writer(ctx.db, ctx.userId);
    // A picture request neither reads nor fills the kept entry.
    RecordCache::EntryPtr entry = pictureOnly ? nullptr : ctx.keptEntry(key);
    if (!entry) {
        LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
        auto ref = lookup.resolve(id);
        if (!ref || ref->kind == LevelRef::Kind::kBuiltin)
            throw ApiError(404, "not_found", "no such level");
        // contentId finds the row, while ref->id is what levelParts receives below; the two can
        // differ for a daily puzzle.
        DbRows rows = writer.queryLevels("WHERE l.id = ?", {ref->contentId}, true);
        if (rows.empty())
            throw ApiError(404, "not_found", "no such level");
        if (pictureOnly) {
            ApiResponse response;
            // The column's text is the whole body, with no JSON object around it.
            response.body = rows.front().getText(5);
            return response;
        }
        auto built = std::make_shared<RecordCache::Entry>();
        built->records.push_back(writer.levelParts(rows.front(), true, ref->id));
        ctx.keep(key, built);
        entry = std::move(built);
    }
    // front() is valid because an entry under this key is kept only after one record was pushed.
    const RecordCache::Record& record = entry->records.front();
    ApiResponse response;
    response.body = RecordCache::recordText(record, writer.likedAmong({record.likeKey}).count(record.likeKey) > 0);
    return response;
}

// Queries the database on every request; nothing is kept under the code.
ApiResponse levelByCode(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    DbRows rows = writer.queryLevels("WHERE l.share_code = ?", {ctx.textParam("code")}, true);
    if (rows.empty())
        throw ApiError(404, "not_found", "no level has this code");
    ApiResponse response;
    response.body = writer.levelText(rows.front());
    return response;
}

// Has no status condition, so authors also see their levels that the public lists leave out.
ApiResponse myLevels(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    DbRows rows = writer.queryLevels("WHERE l.author_id = ? AND l.pool = 0 ORDER BY l.id DESC", {ctx.userId});
    return listReply(writer, rows, &writer.userText(ctx.userId));
}

// The join keeps only levels the player liked and sorts them by when the like was made, not by
// when the level was published.
ApiResponse likedLevels(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    DbRows rows = writer.queryLevels("JOIN likes mine ON mine.level_id = l.id AND mine.user_id = ?"
                                     " ORDER BY mine.created_at DESC, l.id DESC" +
                                         kLimit,
                                     {ctx.userId});
    return listReply(writer, rows);
}

ApiResponse recentLevels(RequestContext& ctx) {
    return keptList(ctx, "levels/recent", [](RecordWriter& writer) {
        return writer.queryLevels(
            "WHERE l.pool = 0 AND l.status = 0 ORDER BY l.created_at DESC, l.id DESC" + kLimit, {});
    });
}

// Ranks in two steps: scores only the newest kHotCandidates public levels from a light query, then
// loads full rows for the best kListLimit. A level older than that window cannot appear, however
// many likes it has. The left join with COALESCE keeps levels without a stats row, at 0 likes.
DbRows hotRows(RequestContext& ctx, RecordWriter& writer) {
    struct Candidate {
        int64_t id;
        double score;
        int64_t created;
    };
    std::vector<Candidate> candidates;
    for (const DbRow& row : ctx.db.query(
             "SELECT l.id, l.created_at, COALESCE(s.other_likes, 0)"
             " FROM levels l LEFT JOIN level_stats s ON s.level_id = l.id WHERE l.pool = 0 AND l.status = 0 ORDER BY l.created_at DESC, l.id DESC LIMIT ?",
             {int64_t(LevelHandlers::kHotCandidates)})) {
        int64_t created = row.getInt(1);
        candidates.push_back(
            {row.getInt(0), LevelHandlers::hotScore(row.getInt(2), ctx.now - created), created});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    // The guard matters: resize would otherwise pad a short list with zeroed candidates.
    if (candidates.size() > static_cast<size_t>(LevelHandlers::kListLimit))
        candidates.resize(LevelHandlers::kListLimit);
    std::vector<int64_t> ids;
    ids.reserve(candidates.size());
    for (const Candidate& c : candidates)
        ids.push_back(c.id);
    // The ranking survives only as the order of `ids`.
    return writer.queryLevelsById(ids);
}

// Ranked when built: a kept list's order is at most a lifetime old.
ApiResponse hotLevels(RequestContext& ctx) {
    // Capturing ctx by reference works because keptList calls the lambda before it returns.
    return keptList(ctx, "levels/hot", [&ctx](RecordWriter& writer) { return hotRows(ctx, writer); });
}

// An unknown player gives 404, while a known one without levels gives an empty list. With author 7
// and viewer 9 only status 0 rows match; when viewer 7 asks, the second half of the OR lets every
// status through.
ApiResponse userLevels(RequestContext& ctx) {
    int64_t author = ctx.idParam("id");
    RecordWriter writer(ctx.db, ctx.userId);
    json user = writer.user(author);
    if (user.is_null())
        throw ApiError(404, "not_found", "no such player");
    // Levels under review stay visible to their author only.
    DbRows rows =
        writer.queryLevels("WHERE l.author_id = ? AND l.pool = 0 AND (l.status = 0 OR l.author_id = ?)"
                           " ORDER BY l.id DESC",
                           {author, ctx.userId});
    return listReply(writer, rows, &writer.userText(author));
}

// The list is fixed and empty, which agrees with packLevels refusing every id.
ApiResponse packs(RequestContext&) {
    return jsonReply({{"packs", json::array()}});
}

ApiResponse packLevels(RequestContext&) {
    throw ApiError(404, "not_found", "no such pack");
}

} // namespace

// Likes divided by a power of age: 10 likes score 10 / 8 = 1.25 at 2 hours and 10 / 27, about
// 0.37, at 7 hours. A creation time ahead of the clock counts as age 0, and adding 2 keeps the
// divisor above zero; a negative base would give NaN and upset the sort.
double LevelHandlers::hotScore(int64_t likes, int64_t ageSeconds) {
    double hours = std::max<int64_t>(ageSeconds, 0) / 3600.0;
    // One like more than makes up for a day of age among young levels; among levels without likes
    // the stable sort keeps the newest first.
    return likes / std::pow(hours + 2.0, 1.5);
}

// Names in braces must match what the handlers read: `id` through idParam, `code` through
// textParam. Handlers that change levels or list the player's own or liked ones need a session.
void LevelHandlers::addRoutes(Router& router) {
    router.add("POST", "levels", Access::kSession, publish);
    router.add("GET", "levels/my", Access::kSession, myLevels);
    router.add("GET", "levels/liked", Access::kSession, likedLevels);
    router.add("GET", "levels/recent", Access::kPublic, recentLevels);
    router.add("GET", "levels/hot", Access::kPublic, hotLevels);
    router.add("GET", "levels/code/{code}", Access::kPublic, levelByCode);
    router.add("GET", "levels/{#id}", Access::kPublic, [](RequestContext& c) { return getLevel(c, false); });
    router.add("POST", "levels/{#id}", Access::kSession, updateLevel);
    router.add("DELETE", "levels/{#id}", Access::kSession, deleteLevel);
    router.add("GET", "levels/{#id}/data", Access::kPublic,
               [](RequestContext& c) { return getLevel(c, true); });
    router.add("GET", "user/{#id}/levels", Access::kPublic, userLevels);
    router.add("GET", "pack", Access::kPublic, packs);
    router.add("GET", "pack/{#id}/levels", Access::kPublic, packLevels);
}

} // namespace server
