#pragma once

#include "server/ApiConfig.h"
#include "server/ApiTypes.h"
#include "server/Database.h"
#include "server/RecordCache.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace server {

// Everything one handler call works with: the request, its path parameters, the database connection
// (inside the request's transaction), the configuration, the time and the signed-in player.
class RequestContext {
public:
    static constexpr int kMaxJsonDepth = 16;

    RequestContext(const ApiRequest& request, DbConnection& db, const ApiConfig& config, int64_t now)
        : request(request), db(db), config(config), now(now) {}

    const ApiRequest& request;
    DbConnection& db;
    const ApiConfig& config;
    const int64_t now;
    int64_t userId = 0; // 0 = no session
    std::map<std::string, std::string> params;
    std::map<std::string, std::string> query;

    // Kept public records (null: nothing is kept), the generation read before this request's
    // transaction began and the steady clock (ms) then: what this request builds is kept under those.
    RecordCache* cache = nullptr;
    uint64_t cacheGeneration = 0;
    int64_t clockMs = 0;
    // Kept records of `key` still fresh, or null.
    RecordCache::EntryPtr keptEntry(const std::string& key) const;
    void keep(const std::string& key, RecordCache::EntryPtr entry) const;
    // A write that changes which levels the public lists hold or what their records show (other than
    // counts) calls this; once its transaction has committed, the kept records are dropped.
    void changesPublicRecords() { publicRecordsChanged = true; }
    bool publicRecordsChanged = false;

    // A decimal path parameter ("{#id}").
    int64_t idParam(const std::string& name) const;
    const std::string& textParam(const std::string& name) const { return params.at(name); }
    // The body as JSON: an empty body is an empty object; anything but an object is a 400.
    const nlohmann::json& body();
    int64_t requireUser() const;

    // Parses JSON text whose nesting is at most `maxDepth` levels; throws ApiError 400 otherwise.
    static nlohmann::json parseJson(const std::string& text, int maxDepth);

private:
    std::optional<nlohmann::json> body_;
};

// The reply helpers every handler uses.
ApiResponse jsonReply(const nlohmann::json& value, int status = 200);

} // namespace server
