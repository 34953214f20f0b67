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
#include <cstdio>

namespace server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool percentDecode(const std::string& text, std::string& out, bool plusIsSpace) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size())
                return false;
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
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

bool Api::prepare(std::string& error) {
    if (!Migrations::apply(db_, error))
        return false;
    try {
        db_.transaction([&](DbConnection& c) {
            int64_t now = config_.now();
            LevelStore::ensureOfficialAccount(c, now);
            LevelLookup(c, config_.calendar, now).firstDailyMonth();
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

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
    if (sessions_.size() >= kMaxSessions)
        sessions_.clear();
    sessions_.emplace(digest, row->getInt(0));
    return row->getInt(0);
}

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

ApiResponse Api::handle(const ApiRequest& request) {
    size_t q = request.target.find('?');
    // Doubled slashes are one: a base address that ends in "/" followed by "/api/..." still arrives.
    std::string path;
    for (char c : request.target.substr(0, q)) {
        if (c != '/' || path.empty() || path.back() != '/')
            path.push_back(c);
    }
    std::string query = q == std::string::npos ? "" : request.target.substr(q + 1);
    try {
        if (path == "/healthz") {
            db_.readTransaction([](DbConnection& c) { c.query("SELECT 1"); });
            return jsonReply({{"ok", true}});
        }
        if (path.rfind("/api/", 0) == 0)
            return route(api_, path.substr(5), query, request);
        if (path.rfind("/promo/api/", 0) == 0)
            return route(promo_, path.substr(11), query, request);
        return errorReply(404, "not_found", "no such path");
    } catch (const ApiError& e) {
        return errorReply(e.status(), e.code(), e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaly-server: %s %s failed: %s\n", request.method.c_str(),
                     loggedPath(request.target).c_str(), e.what());
        return errorReply(500, "server_error", "the server failed to answer this request");
    }
}

ApiResponse Api::route(const Router& router, const std::string& rest, const std::string& query,
                       const ApiRequest& request) {
    std::vector<std::string> segments;
    if (!decodeSegments(rest, segments))
        return errorReply(400, "bad_path", "the path has a malformed escape");
    Router::Match match = router.match(request.method, segments);
    if (!match.handler) {
        if (match.pathKnown)
            return errorReply(405, "method_not_allowed", "this path does not take " + request.method);
        return errorReply(404, "not_found", "no such path");
    }
    std::string token = request.header(kSessionHeader);
    if (match.access == Access::kAdmin) {
        // Administrator paths take only the administrator token; 401, not 403, so that a wrong
        // token never signs the administrator's game out.
        if (config_.adminTokenHash.empty())
            return errorReply(401, "admin_disabled", "administration is switched off on this server");
        if (token.empty() || !Crypto::constantTimeEquals(Crypto::sha256Hex(token), config_.adminTokenHash))
            return errorReply(401, "admin_token_required", "this path needs the administrator token");
    }
    ApiResponse response;
    // A GET most likely only reads: it runs beside other reads, and again on the writer if it writes.
    auto run = [&](const std::function<void(DbConnection&)>& work) {
        if (request.method == "GET")
            db_.readTransaction(work);
        else
            db_.transaction(work);
    };
    // Read before the transaction begins, so that what this request keeps is never newer than its rows.
    const uint64_t generation = cache_.generation();
    const int64_t clockMs = config_.clockMs();
    bool publicRecordsChanged = false;
    run([&](DbConnection& c) {
        RequestContext ctx(request, c, config_, config_.now());
        ctx.params = match.params; // copied: the work may run twice
        ctx.query = parseQuery(query);
        ctx.cache = &cache_;
        ctx.cacheGeneration = generation;
        ctx.clockMs = clockMs;
        if (match.access != Access::kAdmin && !token.empty()) {
            ctx.userId = sessionUser(c, Crypto::sha256Hex(token));
            if (!ctx.userId)
                throw ApiError(403, "unknown_session", "the session token is not known here");
        }
        if (match.access == Access::kSession)
            ctx.requireUser();
        response = (*match.handler)(ctx);
        publicRecordsChanged = ctx.publicRecordsChanged;
    });
    // The transaction has committed: nothing kept from before it is served from now on.
    if (publicRecordsChanged)
        cache_.invalidate();
    return response;
}

} // namespace server
