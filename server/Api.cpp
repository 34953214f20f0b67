/*
 * Takes a request from its raw target to its reply. handleAsync cleans the path and picks a
 * router, route matches the handler and checks administrator access, and runHandler resolves the
 * player and calls the handler inside a database transaction. GET requests are answered on the
 * calling thread; other matched requests are queued and answered after their commit, with a shared
 * Pending carrying their state across. Once a change to public records has committed, the record
 * cache is invalidated before the reply goes out. Session digests found in the database are kept
 * in a map shared by all requests under its own mutex.
 */
#include "server/Api.h"

#include "server/AccountHandlers.h"
#include "server/AdminHandlers.h"
#include "server/Crypto.h"
#include "server/DailyHandlers.h"
#include "server/LevelHandlers.h"
#include "server/LevelLookup.h"
#include "server/LevelStore.h"
#include "server/Migrations.h"
#include "server/PlayHandlers.h"
#include "server/PromoHandlers.h"
#include "server/RequestContext.h"
#include "server/SocialHandlers.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <optional>

namespace server {
namespace {

// Returns -1 for anything but a hex digit; percentDecode relies on the negative value to detect a
// bad escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass, so "%2541" becomes "%41" and not "A". On false, out may hold the part
// decoded so far. A plus sign means a space only in queries; in a path it stays a plus.
bool percentDecode(const std::string& text, std::string& out, bool plusIsSpace) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be present: "%4" has size 2, and 0 + 2 >= 2 fails it.
            if (i + 2 >= text.size())
                return false;
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            // For "%2F" this is 2 * 16 + 15 = 47, a slash.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

// The first of repeated keys wins and a key without "=" gets an empty value: "a=1&b&a=2" gives a =
// "1" and b = "". A pair with a malformed escape is dropped without failing the request.
std::map<std::string, std::string> parseQuery(const std::string& query) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < query.size()) {
        size_t amp = query.find('&', start);
        std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = pair.find('=');
        std::string key, value;
        if (percentDecode(pair.substr(0, eq), key, true) &&
            percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), value, true))
            out.emplace(key, value);
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return out;
}

int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A steady clock does not jump when the system time is set, so it suits measuring ages but not
// dates.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ApiResponse errorReply(int status, const std::string& code, const std::string& message) {
    return jsonReply({{"error", code}, {"message", message}}, status);
}

Api::Api(Database& db, ApiConfig config) : db_(db), config_(std::move(config)) {
    // The clocks are called later without a check, and calling an empty std::function throws.
    if (!config_.now)
        config_.now = systemNow;
    if (!config_.clockMs)
        config_.clockMs = steadyMs;
    if (config_.siteUrl.empty() || config_.siteUrl.back() != '/')
        config_.siteUrl.push_back('/');
    AccountHandlers::addRoutes(api_);
    DailyHandlers::addRoutes(api_); // before levels/{#id}: "daily" is no number, but keep lists together
    LevelHandlers::addRoutes(api_);
    PlayHandlers::addRoutes(api_);
    SocialHandlers::addRoutes(api_);
    AdminHandlers::addRoutes(api_);
    PromoHandlers::addRoutes(promo_);
    // The game's API has no "login" or "event": the promotion server's two requests are also answered
    // at the server's root, so either "http://host/promo" or "http://host" can be its address.
    PromoHandlers::addRoutes(api_);
}

// Migrations run first because the steps below need the tables. Those steps share one transaction,
// and an exception from them becomes the error text.
bool Api::prepare(std::string& error) {
    if (!Migrations::apply(db_, error))
        return false;
    try {
        db_.transaction([&](DbConnection& c) {
            int64_t now = config_.now();
            LevelStore::ensureOfficialAccount(c, now);
            // Called for its effect on the database; the returned value is not needed.
            LevelLookup(c, config_.calendar, now).firstDailyMonth();
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The mutex is not held during the query, so a slow lookup does not block other requests. Two
// threads may look up the same digest at once; the second emplace then changes nothing.
int64_t Api::sessionUser(DbConnection& c, const std::string& digest) {
    {
        std::lock_guard lock(sessionsMutex_);
        auto found = sessions_.find(digest);
        if (found != sessions_.end())
            return found->second;
    }
    auto row = c.queryOne("SELECT id FROM users WHERE token_hash = ?", {digest});
    if (!row)
        return 0;
    constexpr size_t kMaxSessions = 100000; // a bound on memory; the database still answers past it
    std::lock_guard lock(sessionsMutex_);
    // A full map is emptied whole, which costs only a new query for each session still in use.
    if (sessions_.size() >= kMaxSessions)
        sessions_.clear();
    sessions_.emplace(digest, row->getInt(0));
    return row->getInt(0);
}

// Splitting comes before decoding, so an escaped slash stays inside its segment: "a%2Fb/c" gives
// "a/b" and "c". A trailing slash adds an empty last segment.
bool Api::decodeSegments(const std::string& path, std::vector<std::string>& segments) {
    segments.clear();
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string decoded;
        if (!percentDecode(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start),
                           decoded, false))
            return false;
        segments.push_back(std::move(decoded));
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string Api::loggedPath(const std::string& target) {
    std::string path = target.substr(0, target.find('?'));
    const std::string marker = "/levels/help/";
    size_t at = path.find(marker);
    if (at != std::string::npos && at + marker.size() < path.size())
        path = path.substr(0, at + marker.size()) + "*";
    return path;
}

// Held by shared_ptr, because a queued write outlives the handleAsync call that created it.
struct Api::Pending {
    ApiRequest request;
    Reply reply;
    Router::Match match;
    std::string query;
    std::string token;
    uint64_t generation = 0;
    int64_t clockMs = 0;
    // Left by the work for the reply.
    ApiResponse response;
    bool publicRecordsChanged = false;
};

ApiResponse Api::handle(const ApiRequest& request) {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<ApiResponse> out;
    handleAsync(request, [&](ApiResponse response) {
        std::lock_guard lock(mutex);
        out = std::move(response);
        answered.notify_one(); // under the lock: the waiter cannot return (and free it) first
    });
    std::unique_lock lock(mutex);
    // The reply may have arrived before this wait begins, as it does for reads; the predicate then
    // returns at once instead of waiting for a signal already given.
    answered.wait(lock, [&] { return out.has_value(); });
    return std::move(*out);
}

void Api::handleAsync(ApiRequest request, Reply reply) {
    auto p = std::make_shared<Pending>();
    p->request = std::move(request);
    p->reply = std::move(reply);
    // Refers to the request inside p, so it must be taken after the move above.
    const std::string& target = p->request.target;
    size_t q = target.find('?');
    // Doubled slashes are one: a base address that ends in "/" followed by "/api/..." still arrives.
    std::string path;
    for (char c : target.substr(0, q)) {
        if (c != '/' || path.empty() || path.back() != '/')
            path.push_back(c);
    }
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    ApiResponse response;
    try {
        if (path == "/healthz") {
            // Goes through the database, so a failing database makes the health check answer 500.
            db_.readTransaction([](DbConnection& c) { c.query("SELECT 1"); });
            response = jsonReply({{"ok", true}});
        } else if (path.rfind("/api/", 0) == 0) {
            // Skips the 5 characters of "/api/", so "/api/levels/7" is routed as "levels/7"; the
            // promotion prefix below has 11.
            if (!route(api_, path.substr(5), query, p, response))
                return; // its write answers once committed
        } else if (path.rfind("/promo/api/", 0) == 0) {
            if (!route(promo_, path.substr(11), query, p, response))
                return;
        } else {
            response = errorReply(404, "not_found", "no such path");
        }
    } catch (...) {
        response = failureReply(std::current_exception(), p->request);
    }
    // Outside the try block, so an exception from the callback itself cannot lead to a second
    // reply.
    p->reply(std::move(response));
}

// An ApiError reaches the client as thrown. Any other exception is written to stderr with the
// shortened path, and the client sees only a general 500.
ApiResponse Api::failureReply(std::exception_ptr error, const ApiRequest& request) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        // Must be caught before std::exception, which ApiError derives from, or every refusal
        // would turn into a 500.
        return errorReply(e.status(), e.code(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaly-server: %s %s failed: %s\n", request.method.c_str(),
                     loggedPath(request.target).c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "tessaly-server: %s %s failed\n", request.method.c_str(),
                     loggedPath(request.target).c_str());
    }
    return errorReply(500, "server_error", "the server failed to answer this request");
}

bool Api::route(const Router& router, const std::string& rest, const std::string& query, const PendingPtr& p,
                ApiResponse& response) {
    const ApiRequest& request = p->request;
    std::vector<std::string> segments;
    if (!decodeSegments(rest, segments)) {
        response = errorReply(400, "bad_path", "the path has a malformed escape");
        return true;
    }
    Router::Match match = router.match(request.method, segments);
    if (!match.handler) {
        // A path that exists for another method gives 405, an unknown one 404.
        if (match.pathKnown)
            response = errorReply(405, "method_not_allowed", "this path does not take " + request.method);
        else
            response = errorReply(404, "not_found", "no such path");
        return true;
    }
    std::string token = request.header(kSessionHeader);
    if (match.access == Access::kAdmin) {
        // Administrator paths take only the administrator token; 401, not 403, so that a wrong
        // token never signs the administrator's game out.
        if (config_.adminTokenHash.empty()) {
            response = errorReply(401, "admin_disabled", "administration is switched off on this server");
            return true;
        }
        // Digests are compared in constant time, so the time taken does not tell how much of them
        // matched.
        if (token.empty() || !Crypto::constantTimeEquals(Crypto::sha256Hex(token), config_.adminTokenHash)) {
            response = errorReply(401, "admin_token_required", "this path needs the administrator token");
            return true;
        }
    }
    // Everything the work needs moves into p, since the locals here are gone by the time a queued
    // write runs.
    p->match = std::move(match);
    p->query = query;
    p->token = std::move(token);
    // Read before the transaction begins, so that what this request keeps is never newer than its rows.
    p->generation = cache_.generation();
    p->clockMs = config_.clockMs();
    // A GET most likely only reads: it runs beside other reads, and again on the writer if it writes.
    if (request.method == "GET") {
        db_.readTransaction([&](DbConnection& c) { runHandler(*p, c); });
        // A GET handler may have written too, so it passes the same cache step as a write.
        response = committed(*p);
        return true;
    }
    // Everything else writes: the request thread does not wait for the writer. The reply is built once
    // the write's transaction has committed, on the thread that committed it.
    db_.transactionThen([this, p](DbConnection& c) { runHandler(*p, c); },
                        [this, p](std::exception_ptr error) {
                            // A failed write skips committed, so the cache keeps its records:
                            // nothing they show has changed.
                            p->reply(error ? failureReply(error, p->request) : committed(*p));
                        });
    // The commit thread may already have replied by now, so the response is left untouched.
    return false;
}

// Each run builds a fresh context and overwrites the response and the changed flag, so a second
// run keeps no result of the first. Exceptions pass through to the caller, which makes the reply.
void Api::runHandler(Pending& p, DbConnection& c) {
    RequestContext ctx(p.request, c, config_, config_.now());
    ctx.params = p.match.params; // copied: the work may run twice
    ctx.query = parseQuery(p.query);
    ctx.cache = &cache_;
    ctx.cacheGeneration = p.generation;
    ctx.clockMs = p.clockMs;
    // On administrator paths the header holds the administrator token, which names no player.
    // Elsewhere a token that is sent must be known, even on public paths.
    if (p.match.access != Access::kAdmin && !p.token.empty()) {
        ctx.userId = sessionUser(c, Crypto::sha256Hex(p.token));
        if (!ctx.userId)
            throw ApiError(403, "unknown_session", "the session token is not known here");
    }
    // Covers the case skipped above, a request that sent no token at all.
    if (p.match.access == Access::kSession)
        ctx.requireUser();
    p.response = (*p.match.handler)(ctx);
    p.publicRecordsChanged = ctx.publicRecordsChanged;
}

ApiResponse Api::committed(Pending& p) {
    // The transaction has committed: nothing kept from before it is served from now on.
    if (p.publicRecordsChanged)
        cache_.invalidate();
    return std::move(p.response);
}

} // namespace server
