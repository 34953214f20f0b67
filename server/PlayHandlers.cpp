/*
 * Answers the requests players make about a level: likes, reports, comments, finish times and
 * help. A handler resolves the id it was given into a LevelRef, then picks the key its rows are
 * stored under: socialKey() for likes and comments, contentId for reports, usually ref.id for
 * finishes. Single finishes, uploads and help given all meet in recordBest(), which keeps the best
 * time and stamps the change for syncFinishTimes(). Input that a handler refuses leaves it as an
 * ApiError. The like counts and averages come from level_stats, which is read here but never
 * written.
 */
#include "server/PlayHandlers.h"

#include "server/Crypto.h"
#include "server/JsonText.h"
#include "server/LevelLookup.h"
#include "server/LevelStore.h"
#include "server/RecordWriter.h"
#include "server/RequestContext.h"
#include "server/TextRules.h"

#include <algorithm>
#include <memory>

namespace server {
namespace {

using json = nlohmann::json;

// Turns the "id" of the path into a level or ends the request with 404. Handlers that need a row
// in `levels` pass false, so a built-in level then gets the same answer as an id that does not
// exist.
LevelRef requireLevel(RequestContext& ctx, bool builtinAllowed = true) {
    LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
    auto ref = lookup.resolve(ctx.idParam("id"));
    if (!ref || (!builtinAllowed && ref->kind == LevelRef::Kind::kBuiltin))
        throw ApiError(404, "not_found", "no such level");
    return *ref;
}

// Likes and comments of a built-in level are kept under its own id; of a daily puzzle, under the pool
// level it shows.
int64_t socialKey(const LevelRef& ref) {
    return ref.kind == LevelRef::Kind::kBuiltin ? ref.id : ref.contentId;
}

// Reads "time" from the body as whole seconds, dropping the fraction: 12.9 becomes 12. The range
// is checked before the cast, so 0.5 is refused rather than stored as 0, and the largest value
// accepted is 604800.
int64_t secondsMember(const json& body) {
    const json* time = body.contains("time") ? &body["time"] : nullptr;
    if (!time || !time->is_number())
        throw ApiError(400, "bad_time", "\"time\" must be a number of seconds");
    double seconds = time->get<double>();
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(seconds >= 1 && seconds <= PlayHandlers::kMaxSeconds))
        throw ApiError(400, "bad_time", "\"time\" must be between 1 second and a week");
    return static_cast<int64_t>(seconds);
}

// The reply that like() and unlike() share. It is read after their write, through the same
// connection, so "liked" reflects the change just made.
json likeState(RequestContext& ctx, int64_t key) {
    return {{"likes", ctx.db.queryInt("SELECT likes FROM level_stats WHERE level_id = ?", {key})},
            {"liked", ctx.db.queryInt("SELECT COUNT(*) FROM likes WHERE level_id = ? AND user_id = ?",
                                      {key, ctx.userId}) > 0}};
}

// Giving a like twice is not an error: the second request skips the insert and the message and
// just gets the current state back.
ApiResponse like(RequestContext& ctx) {
    LevelRef ref = requireLevel(ctx);
    int64_t key = socialKey(ref);
    bool had =
        ctx.db.queryInt("SELECT COUNT(*) FROM likes WHERE level_id = ? AND user_id = ?", {key, ctx.userId});
    // The count above spares the usual repeat its insert; the conflict clause covers the case
    // where another request of the same player adds the row in between.
    if (!had) {
        ctx.db.query(
            "INSERT INTO likes(level_id, user_id, created_at) VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
            {key, ctx.userId, ctx.now});
        // One message per player and level, however often the like is taken back and given again.
        bool told = ctx.db.queryInt(
            "SELECT COUNT(*) FROM messages WHERE type = ? AND from_user_id = ? AND level_id = ?",
            {int64_t(LevelStore::kLiked), ctx.userId, key});
        // A level with a contentId of 0 keeps its like but has no author to tell. The message
        // carries the same key the like is stored under, which is what the `told` query looks for
        // next time.
        if (ref.contentId && !told)
            LevelStore::addMessage(ctx.db, ref.authorId, LevelStore::kLiked, ctx.userId, key, "", ctx.now);
    }
    return jsonReply(likeState(ctx, key));
}

// Removing a like that was never given deletes nothing and still answers with the state. The
// author's message stays, and like() relies on finding it to avoid sending a second one.
ApiResponse unlike(RequestContext& ctx) {
    int64_t key = socialKey(requireLevel(ctx));
    ctx.db.query("DELETE FROM likes WHERE level_id = ? AND user_id = ?", {key, ctx.userId});
    return jsonReply(likeState(ctx, key));
}

// Files the player's report and puts the level under review at the third reporter. A report on a
// daily puzzle counts against the pool level behind it, as contentId is the key.
ApiResponse report(RequestContext& ctx) {
    LevelRef ref = requireLevel(ctx, false);
    LevelStore::takeRate(ctx, "report", ctx.config.reportLimit);
    ctx.db.query("INSERT INTO reports(level_id, user_id, created_at) VALUES(?, ?, ?) ON CONFLICT DO NOTHING",
                 {ref.contentId, ctx.userId, ctx.now});
    // Counts rows, not requests: a player's repeated report must run into the table's key on level
    // and player, or one player alone could reach the threshold.
    int64_t reporters = ctx.db.queryInt("SELECT COUNT(*) FROM reports WHERE level_id = ?", {ref.contentId});
    // The test is "at least", so later reports come through here too. The status condition in the
    // update moves a level out of kVisible and leaves one in another state as it is.
    if (reporters >= PlayHandlers::kReportsForReview) {
        ctx.db.query("UPDATE levels SET status = ? WHERE id = ? AND status = ?",
                     {int64_t(LevelStore::kUnderReview), ref.contentId, int64_t(LevelStore::kVisible)});
        ctx.changesPublicRecords();
    }
    return jsonReply(json::object());
}

// Written as text, the commenters looked up in one query.
ApiResponse listComments(RequestContext& ctx) {
    // An unknown level ends in 404 here, while a known level without comments gives an empty
    // array.
    int64_t key = socialKey(requireLevel(ctx));
    RecordWriter writer(ctx.db, ctx.userId);
    DbRows rows = ctx.db.query("SELECT id, content, created_at, user_id FROM comments WHERE level_id = ?"
                               " ORDER BY id DESC LIMIT ?",
                               {key, int64_t(PlayHandlers::kCommentsListed)});
    std::vector<int64_t> commenters;
    commenters.reserve(rows.size());
    for (const DbRow& row : rows)
        commenters.push_back(row.getInt(3));
    // Has to come before the loop below, whose userText() calls draw on what is loaded here.
    writer.prefetchUsers(commenters);
    // The members of each comment in the order a JSON object's dump gives them.
    std::string out = "{\"comments\":[";
    // Columns by position: 0 id, 1 content, 2 created_at, 3 user_id. Rows come newest first, at
    // most kCommentsListed of them.
    for (const DbRow& row : rows) {
        out += "{\"content\":";
        appendJsonString(out, row.getText(1));
        out += ",\"created_at\":" + std::to_string(row.getInt(2)) + ",\"id\":" + std::to_string(row.getInt(0));
        const std::string& user = writer.userText(row.getInt(3));
        // A commenter with no user text leaves the member out, which keeps the JSON valid.
        if (!user.empty())
            out += ",\"user\":" + user;
        out += "},";
    }
    // Each comment ends in a comma, so the last one is removed. With no rows the text still ends
    // in '[' and nothing is cut.
    if (out.back() == ',')
        out.pop_back();
    out += "]}";
    ApiResponse response;
    response.body = std::move(out);
    return response;
}

ApiResponse addComment(RequestContext& ctx) {
    LevelRef ref = requireLevel(ctx);
    const json& body = ctx.body();
    if (!body.contains("content") || !body["content"].is_string())
        throw ApiError(400, "bad_comment", "\"content\" must be text");
    // Trimmed before it is measured, so a comment of nothing but blanks has length 0 and is
    // refused, and blanks around the text do not count towards the 200.
    std::string content = TextRules::trim(body["content"].get<std::string>());
    size_t length = TextRules::length(content);
    if (length < 1 || length > PlayHandlers::kCommentLimit)
        throw ApiError(400, "bad_comment", "a comment has 1 to 200 characters");
    // Taken after the checks, so a malformed comment does not use up the player's allowance.
    LevelStore::takeRate(ctx, "comment", ctx.config.commentLimit);
    int64_t key = socialKey(ref);
    auto row =
        ctx.db.queryOne("INSERT INTO comments(level_id, user_id, content, created_at) VALUES(?, ?, ?, ?)"
                        " RETURNING id",
                        {key, ctx.userId, content, ctx.now});
    // The author gets the text along with the message; a level with a contentId of 0 has no author
    // to tell.
    if (ref.contentId)
        LevelStore::addMessage(ctx.db, ref.authorId, LevelStore::kCommented, ctx.userId, key, content,
                               ctx.now);
    // RETURNING yields one row for the inserted comment and a failed insert throws, so `row` is
    // set here.
    return jsonReply({{"id", row->getInt(0)}});
}

// Every change of a player's finish times gets a stamp above the player's previous one, so a sync that
// asks for "newer than the last stamp I saw" never misses a change made in the same second.
int64_t nextStamp(RequestContext& ctx, int64_t userId) {
    int64_t last = ctx.db.queryInt("SELECT MAX(updated_at) FROM finishes WHERE user_id = ?", {userId}, 0);
    // With the clock at 1000 and a last stamp of 400, three changes in that second get 1000, 1001
    // and 1002. Stamps can therefore run ahead of the clock, and the next change still continues
    // above them.
    return std::max(ctx.now, last + 1);
}

// Keeps the player's best time for the level; returns true when it changed.
bool recordBest(RequestContext& ctx, int64_t userId, int64_t levelId, int64_t seconds) {
    auto row =
        ctx.db.queryOne("SELECT seconds FROM finishes WHERE user_id = ? AND level_id = ?", {userId, levelId});
    // An equal time counts as no change: the old stamp stays, so the next sync does not send the
    // finish again.
    if (row && row->getInt(0) <= seconds)
        return false;
    int64_t stamp = nextStamp(ctx, userId);
    // One statement serves the first finish and an improvement. The stamp is replaced together
    // with the time, since syncFinishTimes() finds changes by the stamp alone.
    ctx.db.query("INSERT INTO finishes(user_id, level_id, seconds, updated_at) VALUES(?, ?, ?, ?)"
                 " ON CONFLICT(user_id, level_id) DO UPDATE SET seconds = excluded.seconds,"
                 " updated_at = excluded.updated_at",
                 {userId, levelId, seconds, stamp});
    return true;
}

// The world average as a fraction: 90 seconds over 4 finishes give 22.5. A level without finishes
// gives an empty object, which also avoids dividing by zero.
json average(RequestContext& ctx, int64_t levelId) {
    auto row = ctx.db.queryOne("SELECT seconds, finishes FROM level_stats WHERE level_id = ?", {levelId});
    if (!row || row->getInt(1) <= 0)
        return json::object();
    return {{"avg", double(row->getInt(0)) / double(row->getInt(1))}, {"count", row->getInt(1)}};
}

// The finish is kept under ref.id, so a daily puzzle's finish belongs to the daily itself and not
// to the pool level it shows. The average is read after recordBest() for the same id.
ApiResponse finished(RequestContext& ctx) {
    LevelRef ref = requireLevel(ctx);
    recordBest(ctx, ctx.userId, ref.id, secondsMember(ctx.body()));
    return jsonReply(average(ctx, ref.id));
}

// Kept for a while like the public lists: a finish shows in it within RecordCache::kLifetimeMs (the
// finishing player gets the new average in the finish's own reply).
ApiResponse averageTime(RequestContext& ctx) {
    // The key holds nothing about the player, because the average is the same for everyone.
    const std::string key = "avgTime/" + std::to_string(ctx.idParam("id"));
    if (RecordCache::EntryPtr kept = ctx.keptEntry(key)) {
        ApiResponse response;
        response.body = kept->text;
        return response;
    }
    // An unknown level throws here, before keep(), so a 404 is never kept. A kept reply, in turn,
    // is served above without resolving the level again.
    ApiResponse response = jsonReply(average(ctx, requireLevel(ctx).id));
    auto built = std::make_shared<RecordCache::Entry>();
    built->text = response.body;
    ctx.keep(key, built);
    return response;
}

// Takes a batch of finishes, such as those played offline. An entry that is malformed, out of
// range or names an unknown level is skipped, so it cannot hold back the rest.
ApiResponse uploadFinishTimes(RequestContext& ctx) {
    const json& body = ctx.body();
    if (!body.contains("levels") || !body["levels"].is_array())
        throw ApiError(400, "bad_request", "\"levels\" must be an array");
    LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
    std::vector<std::pair<int64_t, int64_t>> times; // level id, seconds
    for (const json& entry : body["levels"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer() ||
            !entry.contains("time") || !entry["time"].is_number())
            continue;
        double seconds = entry["time"].get<double>();
        auto ref = lookup.resolve(entry["id"].get<int64_t>());
        // The same range as in secondsMember(), but here a bad time drops the entry instead of
        // failing the request.
        if (!ref || !(seconds >= 1 && seconds <= PlayHandlers::kMaxSeconds))
            continue;
        times.emplace_back(ref->id, static_cast<int64_t>(seconds));
    }
    // In level order: each finish updates its level's counts, and concurrent uploads then take those
    // rows' locks in the same order.
    std::stable_sort(times.begin(), times.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [levelId, seconds] : times)
        recordBest(ctx, ctx.userId, levelId, seconds);
    // Counts the valid entries, not the improved times. If level 5 is sent with 60 and with 50
    // seconds and level 9 with 0.5, the reply says 2 and the best for level 5 is at most 50.
    return jsonReply({{"accepted", int(times.size())}});
}

ApiResponse syncFinishTimes(RequestContext& ctx) {
    int64_t since = 0;
    auto found = ctx.query.find("lastUpdate");
    if (found != ctx.query.end()) {
        try {
            // Both failures of stoll, text that is no number and a number too large, derive from
            // std::exception and become a 400. Without the parameter `since` stays 0 and the sync
            // starts from the beginning.
            since = std::stoll(found->second);
        } catch (const std::exception&) {
            throw ApiError(400, "bad_request", "lastUpdate must be a number");
        }
    }
    // The oldest changes first, so that a batch cut short is continued by the next sync; then listed
    // newest first, as the game takes the first entry's stamp.
    DbRows rows = ctx.db.query("SELECT f.level_id, f.updated_at, f.seconds, s.seconds, s.finishes"
                               " FROM finishes f JOIN level_stats s ON s.level_id = f.level_id WHERE f.user_id = ? AND f.updated_at > ?"
                               " ORDER BY f.updated_at ASC LIMIT ?",
                               {ctx.userId, since, int64_t(PlayHandlers::kSyncBatch)});
    json list = json::array();
    // Walking backwards puts the batch's highest stamp first. Of 6000 changes the first sync
    // returns the oldest 5000, and the next one, sent with that stamp, gets the other 1000. This
    // needs distinct stamps per player, as nextStamp() gives them: with equal stamps across the
    // cut, the strict "greater than" would skip some. The average is a whole number here, 22 for
    // 90 seconds over 4 finishes.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list.push_back({{"id", it->getInt(0)},
                        {"updated_at", it->getInt(1)},
                        {"seconds", it->getInt(2)},
                        {"avg", it->getInt(3) / std::max<int64_t>(it->getInt(4), 1)}});
    return jsonReply({{"levels", std::move(list)}});
}

// Opens a new help request on each call and returns the link to pass on. The level is stored by
// ref.id, while the link carries the share code of the contentId row, which for a daily puzzle is
// the pool level.
ApiResponse askForHelp(RequestContext& ctx) {
    LevelRef ref = requireLevel(ctx, false);
    // The table gets just the hash of the token; the token itself goes out in this reply and
    // cannot be read back later.
    std::string token = Crypto::randomHex(16);
    ctx.db.query("INSERT INTO help_requests(token_hash, user_id, level_id, created_at) VALUES(?, ?, ?, ?)",
                 {Crypto::sha256Hex(token), ctx.userId, ref.id, ctx.now});
    // The row is used directly, which relies on built-in levels having been refused above.
    std::string code =
        ctx.db.queryOne("SELECT share_code FROM levels WHERE id = ?", {ref.contentId})->getText(0);
    // Joined without a separator, so siteUrl has to end with its slash.
    std::string url = ctx.config.siteUrl + "share?code=" + code + "&token=" + token;
    return jsonReply({{"url", url}, {"token", token}});
}

// Finds a request by hashing the token of the path the way askForHelp() did. Column 2, the
// seconds, is null until someone has helped.
std::optional<DbRow> helpRequest(RequestContext& ctx) {
    return ctx.db.queryOne("SELECT user_id, level_id, seconds FROM help_requests WHERE token_hash = ?",
                           {Crypto::sha256Hex(ctx.textParam("token"))});
}

ApiResponse giveHelp(RequestContext& ctx) {
    auto request = helpRequest(ctx);
    if (!request)
        throw ApiError(404, "not_found", "no such help request");
    int64_t seconds = secondsMember(ctx.body());
    // The helper played the level itself (opened by its share code): that counts as the helper's finish.
    LevelLookup lookup(ctx.db, ctx.config.calendar, ctx.now);
    // Resolved again now, since the level may have gone since the request was made.
    auto ref = lookup.resolve(request->getInt(1));
    if (!ref)
        throw ApiError(404, "not_found", "the level is gone");
    // The share code opens the pool level, so for a daily puzzle the helper's finish goes there
    // and not to the daily.
    int64_t played = ref->kind == LevelRef::Kind::kDaily ? ref->contentId : ref->id;
    recordBest(ctx, ctx.userId, played, seconds);
    // The fastest help stays. With 80 seconds stored, another 80 changes nothing and 75 replaces
    // both the time and the helper. The helper's own finish was recorded above either way.
    if (request->isNull(2) || seconds < request->getInt(2)) {
        ctx.db.query("UPDATE help_requests SET helper_id = ?, seconds = ?, done_at = ? WHERE token_hash = ?",
                     {ctx.userId, seconds, ctx.now, Crypto::sha256Hex(ctx.textParam("token"))});
    }
    return jsonReply(average(ctx, played));
}

ApiResponse helpResult(RequestContext& ctx) {
    auto request = helpRequest(ctx);
    // Only the player who asked learns the result.
    if (!request || request->getInt(0) != ctx.userId)
        throw ApiError(404, "not_found", "no such help request");
    // The reply names the level, and "time" is missing as long as nobody has helped, which is how
    // the asking game can tell that it must wait.
    json reply = {{"id", request->getInt(1)}};
    if (!request->isNull(2))
        reply["time"] = request->getInt(2);
    return jsonReply(reply);
}

} // namespace

// Names in braces must match what the handlers ask for: "id" through idParam() and "token" through
// textParam(). The comment list and the average are open to everyone; the other routes work on
// rows of ctx.userId and need a session.
void PlayHandlers::addRoutes(Router& router) {
    router.add("POST", "levels/{#id}/like", Access::kSession, like);
    router.add("POST", "levels/{#id}/unlike", Access::kSession, unlike);
    router.add("POST", "levels/{#id}/report", Access::kSession, report);
    router.add("GET", "levels/{#id}/comments", Access::kPublic, listComments);
    router.add("POST", "levels/{#id}/comments", Access::kSession, addComment);
    router.add("POST", "levels/{#id}/finished", Access::kSession, finished);
    router.add("GET", "levels/{#id}/avgTime", Access::kPublic, averageTime);
    router.add("POST", "levels/finished", Access::kSession, uploadFinishTimes);
    router.add("GET", "levels/finished", Access::kSession, syncFinishTimes);
    router.add("GET", "levels/{#id}/help", Access::kSession, askForHelp);
    router.add("POST", "levels/help/{token}", Access::kSession, giveHelp);
    router.add("GET", "levels/help/{token}", Access::kSession, helpResult);
}

} // namespace server
