/*
 * Writes levels, messages and rate events to the database. An upload passes the validator before
 * anything is written, and a new level takes a fresh share code on its way into the table. Like,
 * comment and finish totals are not touched here, since the database's triggers keep them, which
 * makes the order of the deletes matter.
 */
#include "server/LevelStore.h"

#include "server/Crypto.h"
#include "server/LevelValidator.h"

namespace server {

using json = nlohmann::json;

// Table names cannot be bound as parameters, so `table` goes into the SQL text as it is; the
// callers here pass literals.
std::string LevelStore::newShareCode(DbConnection& db, const char* table) {
    // 31^8 codes: a collision is rare, and a new draw settles it.
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE share_code = ?";
    for (;;) {
        std::string code = Crypto::randomCode(8);
        if (db.queryInt(sql, {code}) == 0)
            return code;
    }
}

void LevelStore::ensureOfficialAccount(DbConnection& db, int64_t now) {
    if (db.queryInt("SELECT COUNT(*) FROM users WHERE id = ?", {kOfficialUserId}) > 0)
        return;
    // Several processes may start on one new database together; the first one creates the account.
    db.query("INSERT INTO users(id, name, avatar, share_code, is_fake, created_at) VALUES(?, ?, ?, ?, 1, ?)"
             " ON CONFLICT(id) DO NOTHING",
             {kOfficialUserId, std::string("Tessaly"), std::string(""), newShareCode(db, "users"), now});
}

int64_t LevelStore::insert(DbConnection& db, int64_t authorId, const std::string& name, const json& picture,
                           int pool, int64_t now) {
    auto row =
        db.queryOne("INSERT INTO levels(author_id, name, data, share_code, pool, created_at, updated_at)"
                    " VALUES(?, ?, ?, ?, ?, ?, ?) RETURNING id",
                    {authorId, name, picture.dump(), newShareCode(db, "levels"), int64_t(pool), now, now});
    return row->getInt(0);
}

json LevelStore::save(RequestContext& ctx, int64_t authorId, int64_t existingId, int pool) {
    LevelValidator::Result level = LevelValidator::validate(ctx.body());
    if (!level.ok)
        throw ApiError(400, level.error, level.message);
    ctx.changesPublicRecords();
    int64_t id = existingId;
    if (existingId) {
        // The author, pool, share code and creation time stay as they were; authorId and pool
        // matter only for a new level.
        ctx.db.query("UPDATE levels SET name = ?, data = ?, updated_at = ? WHERE id = ?",
                     {level.name, level.picture.dump(), ctx.now, existingId});
    } else {
        id = insert(ctx.db, authorId, level.name, level.picture, pool, ctx.now);
        if (pool == kGallery) {
            ctx.db.query("INSERT INTO messages(user_id, type, from_user_id, level_id, content, created_at)"
                         " SELECT follower_id, ?, ?, ?, '', ? FROM follows WHERE followee_id = ?",
                         {int64_t(kCreated), authorId, id, ctx.now, authorId});
        }
    }
    // Read back because neither the update nor the insert hands over the code.
    std::string code = ctx.db.queryOne("SELECT share_code FROM levels WHERE id = ?", {id})->getText(0);
    return {{"id", id}, {"shareCode", code}};
}

// The level row goes last because the trigger on likes looks up its author to tell own likes from
// others'. With five likes, one of them the author's, other_likes is 4; without the row each
// delete would take 1 off and leave -1.
void LevelStore::remove(RequestContext& ctx, int64_t levelId) {
    ctx.changesPublicRecords();
    for (const char* sql :
         {"DELETE FROM likes WHERE level_id = ?", "DELETE FROM comments WHERE level_id = ?",
          "DELETE FROM reports WHERE level_id = ?", "DELETE FROM messages WHERE level_id = ?",
          "DELETE FROM help_requests WHERE level_id = ?", "DELETE FROM finishes WHERE level_id = ?",
          "DELETE FROM levels WHERE id = ?"})
        ctx.db.query(sql, {levelId});
}

void LevelStore::addMessage(DbConnection& db, int64_t recipient, MessageType type, int64_t from,
                            int64_t levelId, const std::string& content, int64_t now) {
    // Nobody is told of their own action, and 0 is the author id that a built-in level resolves
    // to.
    if (recipient == from || recipient == 0)
        return;
    db.query("INSERT INTO messages(user_id, type, from_user_id, level_id, content, created_at)"
             " VALUES(?, ?, ?, ?, ?, ?)",
             {recipient, int64_t(type), from, levelId, content, now});
}

// The window slides: with now 1000 and a window of 60 seconds, an event at 940 is dropped and one
// at 941 still counts. A refused call throws before the insert, so it does not lengthen the wait.
void LevelStore::takeRate(RequestContext& ctx, const std::string& kind, const RateLimit& limit) {
    int64_t since = ctx.now - limit.windowSeconds;
    ctx.db.query("DELETE FROM rate_events WHERE user_id = ? AND kind = ? AND at <= ?",
                 {ctx.userId, kind, since});
    int64_t used =
        ctx.db.queryInt("SELECT COUNT(*) FROM rate_events WHERE user_id = ? AND kind = ? AND at > ?",
                        {ctx.userId, kind, since});
    if (used >= limit.count)
        throw ApiError(429, "rate_limited", "too many requests of this kind; try again later");
    ctx.db.query("INSERT INTO rate_events(user_id, kind, at) VALUES(?, ?, ?)", {ctx.userId, kind, ctx.now});
}

} // namespace server
