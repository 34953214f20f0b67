#pragma once

#include "server/ApiConfig.h"
#include "server/ApiTypes.h"
#include "server/Database.h"
#include "server/RecordCache.h"
#include "server/Router.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// The game's JSON API under /api/, the promotion server under /promo/api/ and /healthz, as a
// function from request to response. The HTTP server feeds it; tests call it directly.
class Api {
public:
    static constexpr const char* kSessionHeader = "x-kpq-session-token";

    Api(Database& db, ApiConfig config);

    // Schema, the official account, the daily calendar's first month. Call once before serving.
    bool prepare(std::string& error);
    ApiResponse handle(const ApiRequest& request);

    // The request path as the access log writes it: no query, help tokens replaced by "*".
    static std::string loggedPath(const std::string& target);
    // Splits "/a/b%20c" into decoded segments; false on a malformed escape.
    static bool decodeSegments(const std::string& path, std::vector<std::string>& segments);

    const ApiConfig& config() const { return config_; }
    RecordCache& cache() { return cache_; }

private:
    ApiResponse route(const Router& router, const std::string& rest, const std::string& query,
                      const ApiRequest& request);

    // The player of a session token's digest, from the cache or else the database (0: none).
    int64_t sessionUser(DbConnection& c, const std::string& digest);

    Database& db_;
    ApiConfig config_;
    Router api_;
    Router promo_;
    RecordCache cache_;
    // Session digests already found in the database. A token, once issued, names its player for good
    // (nothing changes or removes it), so a found one never goes stale; unknown ones are not kept.
    std::mutex sessionsMutex_;
    std::unordered_map<std::string, int64_t> sessions_;
};

ApiResponse errorReply(int status, const std::string& code, const std::string& message);

} // namespace server
