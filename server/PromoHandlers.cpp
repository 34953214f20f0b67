/*
 * Registers devices for the promotion server and counts the events they send. A device is known by
 * the guid in its request header: login() hands one out and stores it, and event() accepts nothing
 * from a guid that is not stored. Events are added up per name, with no link to the device that
 * sent them.
 */
#include "server/PromoHandlers.h"

#include "server/Crypto.h"
#include "server/RequestContext.h"
#include "server/TextRules.h"

namespace server {
namespace {

using json = nlohmann::json;

bool knownDevice(RequestContext& ctx, const std::string& guid) {
    return ctx.db.queryInt("SELECT COUNT(*) FROM promo_devices WHERE guid = ?", {guid}) > 0;
}

// A device without a guid gets one; a known guid is welcomed back; an unknown guid answers 401, on
// which the game forgets it and registers again.
ApiResponse login(RequestContext& ctx) {
    // A missing header reads as empty text, which is what marks a new device below.
    std::string guid = ctx.request.header("x-kpq-guid");
    json reply = json::object();
    if (guid.empty()) {
        guid = Crypto::randomHex(16);
        ctx.db.query("INSERT INTO promo_devices(guid, created_at, last_seen) VALUES(?, ?, ?)",
                     {guid, ctx.now, ctx.now});
        // The guid is sent just this once, at registration; a returning device gets a reply
        // without it.
        reply["guid"] = guid;
    } else if (knownDevice(ctx, guid)) {
        ctx.db.query("UPDATE promo_devices SET last_seen = ? WHERE guid = ?", {ctx.now, guid});
    } else {
        throw ApiError(401, "unknown_device", "this device is not registered");
    }
    // The ad is optional: unless the configuration holds an object, the member is left out.
    if (ctx.config.promoAd.is_object())
        reply["ad"] = ctx.config.promoAd;
    return jsonReply(reply);
}

ApiResponse event(RequestContext& ctx) {
    std::string guid = ctx.request.header("x-kpq-guid");
    // Checked before the body, so an unregistered device gets 401 even if its event is malformed.
    if (guid.empty() || !knownDevice(ctx, guid))
        throw ApiError(401, "unknown_device", "this device is not registered");
    const json& body = ctx.body();
    if (!body.contains("event") || !body["event"].is_string())
        throw ApiError(400, "bad_request", "\"event\" must be text");
    std::string name = body["event"].get<std::string>();
    if (name.empty() || TextRules::length(name) > 64)
        throw ApiError(400, "bad_request", "\"event\" must have 1 to 64 characters");
    // The first event of a name creates its row with 1, later ones add to it. The database does
    // the adding, so events arriving together are not lost as they could be with a separate read
    // and write.
    ctx.db.query("INSERT INTO promo_events(event, count) VALUES(?, 1)"
                 " ON CONFLICT(event) DO UPDATE SET count = promo_events.count + 1",
                 {name});
    return jsonReply(json::object());
}

} // namespace

// Both methods of "login" run the same handler, so a GET can register a device too. The routes are
// public because the guid, not a player's session, identifies the caller.
void PromoHandlers::addRoutes(Router& router) {
    router.add("POST", "login", Access::kPublic, login);
    router.add("GET", "login", Access::kPublic, login);
    router.add("POST", "event", Access::kPublic, event);
}

} // namespace server
