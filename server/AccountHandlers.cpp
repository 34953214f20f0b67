/*
 * Creates accounts, edits the caller's own, finds a player by share code and records devices.
 * addRoutes registers each handler with the access it needs; Api::runHandler resolves the session
 * token into ctx.userId before calling one, so handlers use that id directly. Refusals are thrown
 * as ApiError, which Api turns into the error reply.
 */
#include "server/AccountHandlers.h"

#include "server/Crypto.h"
#include "server/LevelStore.h"
#include "server/RecordWriter.h"
#include "server/RequestContext.h"
#include "server/TextRules.h"

namespace server {
namespace {

using json = nlohmann::json;

// Both limits apply after trimming, and a text of exactly the limit passes.
constexpr size_t kMaxNameLength = 30;
constexpr size_t kMaxAvatarLength = 1024;

// Reads an optional text member; a member of another type is a 400.
std::optional<std::string> textMember(const json& body, const char* key, size_t maxLength) {
    // Null counts as absent, while "" is a value and overwrites the stored text. The contains test
    // comes first because a const JSON object must not be indexed with a missing key.
    if (!body.contains(key) || body[key].is_null())
        return std::nullopt;
    if (!body[key].is_string())
        throw ApiError(400, "bad_request", std::string("\"") + key + "\" must be text");
    std::string value = TextRules::trim(body[key].get<std::string>());
    // The error code is built from the key: a "name" of 31 characters gives "name_too_long".
    if (TextRules::length(value) > maxLength)
        throw ApiError(400, std::string(key) + "_too_long",
                       std::string("\"") + key + "\" is longer than " + std::to_string(maxLength) +
                           " characters");
    return value;
}

// The user's row must already exist, since the share code query's result is used unchecked. An
// empty token leaves "token" out; only registerNew passes one, as the database cannot give it back
// later.
json ownAccount(RequestContext& ctx, int64_t userId, const std::string& token) {
    RecordWriter writer(ctx.db, userId);
    json user = writer.user(userId);
    user["shareCode"] = ctx.db.queryOne("SELECT share_code FROM users WHERE id = ?", {userId})->getText(0);
    if (!token.empty())
        user["token"] = token;
    return {{"user", user}};
}

ApiResponse registerNew(RequestContext& ctx) {
    const json& body = ctx.body();
    std::string country = textMember(body, "country", 8).value_or("");
    std::string timezone = textMember(body, "timezone", 64).value_or("");
    // 256 random bits; only the digest is stored, so a copy of the database signs nobody in.
    std::string token = Crypto::randomHex(32);
    // The digest must come from the same function that Api::runHandler applies to the session
    // header, or the new token would never be found.
    auto row = ctx.db.queryOne(
        "INSERT INTO users(country, timezone, share_code, token_hash, created_at)"
        " VALUES(?, ?, ?, ?, ?) RETURNING id",
        {country, timezone, LevelStore::newShareCode(ctx.db, "users"), Crypto::sha256Hex(token), ctx.now});
    return jsonReply(ownAccount(ctx, row->getInt(0), token));
}

// Both members are checked before the first UPDATE, so an overlong avatar refuses the request
// before the name is touched. With neither given, nothing is written and the account is still
// returned.
ApiResponse update(RequestContext& ctx) {
    const json& body = ctx.body();
    auto name = textMember(body, "name", kMaxNameLength);
    auto avatar = textMember(body, "avatar", kMaxAvatarLength);
    if (name)
        ctx.db.query("UPDATE users SET name = ? WHERE id = ?", {*name, ctx.userId});
    if (avatar)
        ctx.db.query("UPDATE users SET avatar = ? WHERE id = ?", {*avatar, ctx.userId});
    if (name || avatar)
        ctx.changesPublicRecords(); // the player's record in the lists as an author
    return jsonReply(ownAccount(ctx, ctx.userId, ""));
}

ApiResponse socialSignIn(RequestContext&) {
    throw ApiError(501, "not_available",
                   "this server cannot check social sign-in; play with the device account");
}

ApiResponse userByCode(RequestContext& ctx) {
    auto row = ctx.db.queryOne("SELECT id FROM users WHERE share_code = ?", {ctx.textParam("code")});
    if (!row)
        throw ApiError(404, "not_found", "no player has this code");
    // The caller's own id goes to the writer, not that of the player found.
    RecordWriter writer(ctx.db, ctx.userId);
    return jsonReply(writer.user(row->getInt(0)));
}

ApiResponse registerDevice(RequestContext& ctx) {
    const json& body = ctx.body();
    auto token = textMember(body, "token", 4096);
    if (!token || token->empty())
        throw ApiError(400, "bad_request", "\"token\" is required");
    // A missing or non-integer "plat", such as "2" in quotes, becomes 0 instead of a refusal.
    int64_t plat =
        body.contains("plat") && body["plat"].is_number_integer() ? body["plat"].get<int64_t>() : 0;
    // No push service is reachable from here; the digest records the device without keeping its token.
    ctx.db.query("INSERT INTO devices(user_id, token_hash, plat, updated_at) VALUES(?, ?, ?, ?)"
                 " ON CONFLICT(user_id, token_hash) DO UPDATE SET plat = excluded.plat, updated_at = "
                 "excluded.updated_at",
                 {ctx.userId, Crypto::sha256Hex(*token), plat, ctx.now});
    return jsonReply(json::object());
}

} // namespace

// Public access only makes the token optional: one that is sent but unknown is still refused with
// 403 before the handler runs.
void AccountHandlers::addRoutes(Router& router) {
    router.add("POST", "user/registerNew", Access::kPublic, registerNew);
    router.add("POST", "user/update", Access::kSession, update);
    router.add("POST", "user/bindFacebook", Access::kPublic, socialSignIn);
    router.add("POST", "user/bindQQ", Access::kPublic, socialSignIn);
    router.add("GET", "user/code/{code}", Access::kPublic, userByCode);
    router.add("POST", "device/register", Access::kSession, registerDevice);
}

} // namespace server
