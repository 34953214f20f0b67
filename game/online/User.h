#pragma once

#include "engine/base/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace game {

// A player's public profile: level authors, friends, the player. One player is one object everywhere:
// profiles read from JSON go through the user cache.
class User : public eng::Ref {
public:
    static User* create(uint32_t id = 0);
    // The shared profile for a JSON user object: the cached one, updated from the object, or a new one
    // put in the cache. None when `object` is not an object.
    static User* fromJson(const nlohmann::json& object);

    // Every member read leniently; missing or ill-typed members keep their value. The name is trimmed.
    void readJson(const nlohmann::json& object);
    nlohmann::json toJson() const;
    // Takes id, name, avatar and country from the player's account.
    void copyFromAccount();

    uint32_t id = 0;          // "id"
    std::string name;         // "name"
    std::string avatar;       // "avatar"
    std::string decor;        // "decor": the avatar's decoration
    std::string country;      // "country"
    int32_t createdCount = 0; // "created_count"
    int32_t followCount = 0;  // "follow_count"
    int32_t fansCount = 0;    // "fans_count"
    int32_t likeCount = 0;    // "like_count"

protected:
    explicit User(uint32_t id_) : id(id_) {}
};

} // namespace game
