#pragma once

#include "server/ApiConfig.h"
#include "server/ApiTypes.h"
#include "server/Database.h"
#include "server/Router.h"

#include <string>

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

private:
    ApiResponse route(const Router& router, const std::string& rest, const std::string& query,
                      const ApiRequest& request);

    Database& db_;
    ApiConfig config_;
    Router api_;
    Router promo_;
};

ApiResponse errorReply(int status, const std::string& code, const std::string& message);

} // namespace server
