/*
 * Serves a player's social requests: changing whom they follow, listing both directions of that
 * relation, suggesting creators and reading messages. addRoutes binds the handlers to their paths
 * under session access, and they take ctx.userId as the acting player. The two that change follows
 * first pass the body through targetUser; the others run a query and leave the JSON of users and
 * levels to a RecordWriter made for that player.
 */
#include "server/SocialHandlers.h"

#include "server/RecordWriter.h"
#include "server/RequestContext.h"

namespace server {
namespace {

using json = nlohmann::json;

// Answers 400 unless userId is a JSON integer, so "7" and 7.0 are both refused, and 404 when no
// user row has that id.
int64_t targetUser(RequestContext& ctx) {
    const json& body = ctx.body();
    if (!body.contains("userId") || !body["userId"].is_number_integer())
        throw ApiError(400, "bad_request", "\"userId\" must be a user id");
    int64_t id = body["userId"].get<int64_t>();
    if (ctx.db.queryInt("SELECT COUNT(*) FROM users WHERE id = ?", {id}) == 0)
        throw ApiError(404, "not_found", "no such player");
    return id;
}

ApiResponse follow(RequestContext& ctx) {
    int64_t id = targetUser(ctx);
    if (id == ctx.userId)
        throw ApiError(409, "follow_self", "players cannot follow themselves");
    // On a conflict the existing row stays, with its created_at, and the reply is the same empty
    // object.
    ctx.db.query(
        "INSERT INTO follows(follower_id, followee_id, created_at) VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
        {ctx.userId, id, ctx.now});
    return jsonReply(json::object());
}

ApiResponse unfollow(RequestContext& ctx) {
    // Deleting no row is not an error: unfollowing someone who is not followed gets the same
    // reply.
    ctx.db.query("DELETE FROM follows WHERE follower_id = ? AND followee_id = ?",
                 {ctx.userId, targetUser(ctx)});
    return jsonReply(json::object());
}

ApiResponse following(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    return jsonReply(writer.users(ctx.db.query(
        "SELECT followee_id FROM follows WHERE follower_id = ? ORDER BY created_at DESC, followee_id DESC",
        {ctx.userId})));
}

ApiResponse fans(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    return jsonReply(writer.users(ctx.db.query(
        "SELECT follower_id FROM follows WHERE followee_id = ? ORDER BY created_at DESC, follower_id DESC",
        {ctx.userId})));
}

// Creators with visible levels whom the player does not follow yet, the most recently active first.
ApiResponse recommendations(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    // Grouping gives each creator one row, ranked by their latest matching level: levels at 100
    // and 300 rank as 300, ahead of a creator whose only one is at 200.
    return jsonReply(writer.users(
        ctx.db.query("SELECT l.author_id, MAX(l.created_at) AS last_at FROM levels l"
                     " WHERE l.pool = 0 AND l.status = 0 AND l.author_id <> ?"
                     " AND l.author_id NOT IN (SELECT followee_id FROM follows WHERE follower_id = ?)"
                     " GROUP BY l.author_id ORDER BY last_at DESC, l.author_id DESC LIMIT ?",
                     {ctx.userId, ctx.userId, int64_t(SocialHandlers::kRecommendations)})));
}

ApiResponse messages(RequestContext& ctx) {
    RecordWriter writer(ctx.db, ctx.userId);
    json list = json::array();
    for (const DbRow& row :
         ctx.db.query("SELECT type, content, created_at, from_user_id, level_id FROM messages"
                      " WHERE user_id = ? ORDER BY id DESC LIMIT ?",
                      {ctx.userId, int64_t(SocialHandlers::kMessagesListed)})) {
        DbRows level = writer.queryLevels("WHERE l.id = ?", {row.getInt(4)});
        // A message whose level is not found is dropped after the LIMIT was applied, so the reply
        // can hold fewer than the rows read.
        if (level.empty())
            continue;
        json message = {{"type", row.getInt(0)},
                        {"content", row.getText(1)},
                        {"created_at", row.getInt(2)},
                        {"level", writer.level(level.front())}};
        json from = writer.user(row.getInt(3));
        // Without a record of the sender the "user" key is left out, not sent as null.
        if (!from.is_null())
            message["user"] = std::move(from);
        list.push_back(std::move(message));
    }
    return jsonReply({{"messages", std::move(list)}});
}

} // namespace

void SocialHandlers::addRoutes(Router& router) {
    router.add("POST", "user/follow", Access::kSession, follow);
    router.add("POST", "user/unfollow", Access::kSession, unfollow);
    router.add("GET", "user/following", Access::kSession, following);
    router.add("GET", "user/fans", Access::kSession, fans);
    router.add("GET", "user/re", Access::kSession, recommendations);
    router.add("GET", "messages", Access::kSession, messages);
}

} // namespace server
