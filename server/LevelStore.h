#pragma once

#include "server/RequestContext.h"

#include <nlohmann/json.hpp>

namespace server {

// Writes shared by the players' and the administrator's paths: saving an uploaded level, deleting a
// level with everything attached to it, the messages the server sends players, rate limits.
class LevelStore {
public:
    static constexpr int64_t kOfficialUserId = 8;
    enum Pool { kGallery = 0, kDailyPool = 1 };
    enum Status { kVisible = 0, kUnderReview = 1 };
    enum MessageType { kLiked = 1, kCommented = 2, kCreated = 3 };

    // Validates the request body as a level and inserts it (existingId 0) or replaces the content of
    // `existingId`; answers {"id", "shareCode"}. Both change the public records.
    static nlohmann::json save(RequestContext& ctx, int64_t authorId, int64_t existingId,
                               int pool = kGallery);
    // Inserts an already validated picture; returns the new id. Used by seeding too.
    static int64_t insert(DbConnection& db, int64_t authorId, const std::string& name,
                          const nlohmann::json& picture, int pool, int64_t now);
    static void remove(RequestContext& ctx, int64_t levelId);

    static void addMessage(DbConnection& db, int64_t recipient, MessageType type, int64_t from,
                           int64_t levelId, const std::string& content, int64_t now);
    // Counts one action of `kind` for the player, or answers 429 when the limit is reached.
    static void takeRate(RequestContext& ctx, const std::string& kind, const RateLimit& limit);

    static std::string newShareCode(DbConnection& db, const char* table);
    static void ensureOfficialAccount(DbConnection& db, int64_t now);
};

} // namespace server
