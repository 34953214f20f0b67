#pragma once

#include "server/ApiConfig.h"
#include "server/ApiTypes.h"
#include "server/Database.h"
#include "server/RecordCache.h"
#include "server/Router.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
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
    // Answers the request and returns its reply, once a write's transaction has committed.
    ApiResponse handle(const ApiRequest& request);

    using Reply = std::function<void(ApiResponse)>;
    // Answers the request through `reply`, called exactly once. Reads and refusals are answered before
    // this returns. A write may be answered after this has returned, from the thread that commits it
    // together with others (Database::transactionThen), and always after its transaction has committed.
    void handleAsync(ApiRequest request, Reply reply);

    // The request path as the access log writes it: no query, help tokens replaced by "*".
    static std::string loggedPath(const std::string& target);
    // Splits "/a/b%20c" into decoded segments; false on a malformed escape.
    static bool decodeSegments(const std::string& path, std::vector<std::string>& segments);

    const ApiConfig& config() const { return config_; }
    RecordCache& cache() { return cache_; }

private:
    // One request on its way: what its work needs, and what the work leaves for the reply.
    struct Pending;
    using PendingPtr = std::shared_ptr<Pending>;

    // Answers now (true, `response` set) or queues the request's write, which answers later (false).
    bool route(const Router& router, const std::string& rest, const std::string& query, const PendingPtr& p,
               ApiResponse& response);
    // Runs the matched handler inside the request's transaction; may run twice (see readTransaction).
    void runHandler(Pending& p, DbConnection& c);
    // After the commit: drops the kept records the write changed, and gives the handler's reply.
    ApiResponse committed(Pending& p);
    // The reply of a request whose work threw.
    static ApiResponse failureReply(std::exception_ptr error, const ApiRequest& request);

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
