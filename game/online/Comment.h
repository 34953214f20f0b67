#pragma once

#include "game/online/User.h"

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace game {

// One comment under a level.
class Comment : public eng::Ref {
public:
    // The player's own comment just posted: that id and text, written now, by User::getMe().
    static Comment* create(int32_t id = 0, std::string content = {});
    // None when `object` is not an object.
    static Comment* fromJson(const nlohmann::json& object);

    // "id", "content", "created_at" and "user" (a shared profile), each read leniently.
    void readJson(const nlohmann::json& object);

    int32_t id = 0;
    std::string content;
    int64_t createdAt = 0; // Unix seconds
    eng::RefPtr<User> user;

protected:
    Comment() = default;
};

} // namespace game
