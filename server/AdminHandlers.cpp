/*
 * Lets the administrator manage official levels, settle reported ones and hand levels to the
 * server's own accounts. Every route here has admin access, so Api::route has compared the
 * administrator token before a handler runs, and no player session is looked up. Handlers that act
 * on one level first check its id, then write. Direct changes to listed levels call
 * changesPublicRecords, so that Api drops its cached records after the commit.
 */
#include "server/AdminHandlers.h"

#include "server/LevelStore.h"
#include "server/RecordWriter.h"
#include "server/RequestContext.h"

namespace server {
namespace {

using json = nlohmann::json;

// Without this check an UPDATE for an unknown id would match no row and still be answered as a
// success.
int64_t existingLevel(RequestContext& ctx) {
    int64_t id = ctx.idParam("id");
    if (ctx.db.queryInt("SELECT COUNT(*) FROM levels WHERE id = ?", {id}) == 0)
        throw ApiError(404, "not_found", "no such level");
    return id;
}

// Text and fractions are refused, so "7" in quotes and 7.0 both give 400; negative numbers pass.
int64_t intMember(RequestContext& ctx, const char* key) {
    const json& body = ctx.body();
    if (!body.contains(key) || !body[key].is_number_integer())
        throw ApiError(400, "bad_request", std::string("\"") + key + "\" must be a whole number");
    return body[key].get<int64_t>();
}

// The gallery of the server's own accounts, in the administrator's order.
ApiResponse gallery(RequestContext& ctx) {
    RecordWriter writer(ctx.db, 0);
    // Lower sort values come first and equal ones put the higher id first: ids 5, 9 and 7 with
    // sorts 1, 1 and 2 are listed as 9, 5, 7.
    DbRows rows = writer.queryLevels("JOIN users u ON u.id = l.author_id WHERE u.is_fake = 1 AND l.pool = 0"
                                     " ORDER BY l.sort ASC, l.id DESC",
                                     {});
    return jsonReply({{"levels", writer.levels(rows)}});
}

// Level id 0 stands for a new level here; update passes an existing id instead, and 0 for the
// account.
ApiResponse publish(RequestContext& ctx) {
    return jsonReply(LevelStore::save(ctx, LevelStore::kOfficialUserId, 0));
}

ApiResponse update(RequestContext& ctx) {
    int64_t id = existingLevel(ctx);
    return jsonReply(LevelStore::save(ctx, 0, id));
}

ApiResponse remove(RequestContext& ctx) {
    LevelStore::remove(ctx, existingLevel(ctx));
    return jsonReply(json::object());
}

// Only this level's number changes. Others are not shifted, so two levels may share a number, and
// the gallery then falls back on their ids.
ApiResponse order(RequestContext& ctx) {
    int64_t id = existingLevel(ctx);
    ctx.db.query("UPDATE levels SET sort = ? WHERE id = ?", {intMember(ctx, "o"), id});
    ctx.changesPublicRecords();
    return jsonReply(json::object());
}

ApiResponse spams(RequestContext& ctx) {
    RecordWriter writer(ctx.db, 0);
    json list = json::array();
    for (const DbRow& row :
         writer.queryLevels("WHERE l.status = ? ORDER BY l.id", {int64_t(LevelStore::kUnderReview)})) {
        json record = writer.level(row);
        // Column 0 of queryLevels is used as the level's id. The count is added to this reply's
        // record only.
        record["reports"] =
            ctx.db.queryInt("SELECT COUNT(*) FROM reports WHERE level_id = ?", {row.getInt(0)});
        list.push_back(std::move(record));
    }
    return jsonReply({{"levels", std::move(list)}});
}

// An existing level that is not under review gets the same 404 as a missing one. So ignoring a
// level twice fails the second time, because the first call made it visible.
int64_t queuedLevel(RequestContext& ctx) {
    int64_t id = ctx.idParam("id");
    if (ctx.db.queryInt("SELECT COUNT(*) FROM levels WHERE id = ? AND status = ?",
                        {id, int64_t(LevelStore::kUnderReview)}) == 0)
        throw ApiError(404, "not_found", "the level is not waiting for review");
    return id;
}

ApiResponse acceptReport(RequestContext& ctx) {
    LevelStore::remove(ctx, queuedLevel(ctx));
    return jsonReply(json::object());
}

// The level goes back to the lists; its reports are settled, so only new ones count from now on.
ApiResponse ignoreReport(RequestContext& ctx) {
    int64_t id = queuedLevel(ctx);
    // The new status and the deletion of the reports share the request's one transaction, so the
    // level cannot return to the lists with its old reports still counting.
    ctx.db.query("UPDATE levels SET status = ? WHERE id = ?", {int64_t(LevelStore::kVisible), id});
    ctx.changesPublicRecords();
    ctx.db.query("DELETE FROM reports WHERE level_id = ?", {id});
    return jsonReply(json::object());
}

// The daily pool: official levels kept out of the public lists.
ApiResponse dailyPool(RequestContext& ctx) {
    RecordWriter writer(ctx.db, 0);
    return jsonReply({{"levels", writer.levels(writer.queryLevels("WHERE l.pool = 1 ORDER BY l.id", {}))}});
}

// Uses the same is_fake test as assign, so these are the accounts that assign accepts.
ApiResponse fakeUsers(RequestContext& ctx) {
    RecordWriter writer(ctx.db, 0);
    return jsonReply(writer.users(ctx.db.query("SELECT id FROM users WHERE is_fake = 1 ORDER BY id")));
}

// Both ids come from the body. An unknown level is a 404, while a user that is missing or is an
// ordinary player is a 409; only the author changes.
ApiResponse assign(RequestContext& ctx) {
    int64_t level = intMember(ctx, "levelId");
    int64_t user = intMember(ctx, "userId");
    if (ctx.db.queryInt("SELECT COUNT(*) FROM levels WHERE id = ?", {level}) == 0)
        throw ApiError(404, "not_found", "no such level");
    if (ctx.db.queryInt("SELECT COUNT(*) FROM users WHERE id = ? AND is_fake = 1", {user}) == 0)
        throw ApiError(409, "not_assignable", "levels can be assigned to the server's own accounts only");
    ctx.db.query("UPDATE levels SET author_id = ? WHERE id = ?", {user, level});
    ctx.changesPublicRecords();
    return jsonReply(json::object());
}

} // namespace

// One path can serve several methods: POST on admin/level/{#id} updates the level and DELETE
// removes it.
void AdminHandlers::addRoutes(Router& router) {
    router.add("GET", "admin/levels", Access::kAdmin, gallery);
    router.add("POST", "admin/levels", Access::kAdmin, publish);
    router.add("POST", "admin/level/{#id}", Access::kAdmin, update);
    router.add("DELETE", "admin/level/{#id}", Access::kAdmin, remove);
    router.add("POST", "admin/level/{#id}/order", Access::kAdmin, order);
    router.add("GET", "admin/spams", Access::kAdmin, spams);
    router.add("POST", "admin/spams/{#id}/accept", Access::kAdmin, acceptReport);
    router.add("POST", "admin/spams/{#id}/ignore", Access::kAdmin, ignoreReport);
    router.add("GET", "admin/legacy", Access::kAdmin, dailyPool);
    router.add("GET", "admin/fakeUsers", Access::kAdmin, fakeUsers);
    router.add("POST", "admin/assign", Access::kAdmin, assign);
}

} // namespace server
