#pragma once

#include "game/library/LevelData.h"
#include "game/online/User.h"

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace game {

// One entry of the player's message list: someone liked or commented on the player's level, or a
// followed player made a new one. JSON: {"type", "content", "created_at", "user", "level"}.
class Message : public eng::Ref {
public:
    enum Type : int { kLiked = 1, kCommented = 2, kCreated = 3 };

    // None when `object` is not an object. A new level's author is the message's user.
    static Message* fromJson(const nlohmann::json& object);
    bool isKnownType() const { return type == kLiked || type == kCommented || type == kCreated; }

    // "%s liked your puzzle", "%s commented your puzzle \"%s\"", "%s created a new puzzle"; empty for
    // another type.
    std::string getTitle() const;
    // The level's name (liked, created) or the comment's text.
    std::string getContent() const;

    int type = 0;
    std::string content;
    int64_t createdAt = 0; // Unix seconds
    eng::RefPtr<User> user;
    eng::RefPtr<LevelData> level;

protected:
    Message() = default;
};

} // namespace game
