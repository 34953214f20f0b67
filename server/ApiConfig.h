#pragma once

#include "server/DailyCalendar.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace server {

// A limit of `count` actions per `windowSeconds` for one account.
struct RateLimit {
    int count;
    int64_t windowSeconds;
};

// What the API needs besides the database.
struct ApiConfig {
    // The web site's address used in share and help links, ending in "/".
    std::string siteUrl = "http://127.0.0.1/";
    // SHA-256 of the administrator token; empty = administration is switched off.
    std::string adminTokenHash;
    DailyCalendar calendar{TimeZone::utc()};
    // Unix seconds; tests replace it.
    std::function<int64_t()> now;
    // Milliseconds of a steady clock: how long kept public records live (RecordCache). Tests replace it.
    std::function<int64_t()> clockMs;
    RateLimit publishLimit{20, 3600};
    RateLimit commentLimit{30, 600};
    RateLimit reportLimit{30, 3600};
    // The house advertisement the promotion server hands out ({"id", "img", "url"}); null = none.
    nlohmann::json promoAd;
};

} // namespace server
