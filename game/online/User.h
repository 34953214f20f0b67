#pragma once

#include "engine/base/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class SpriteFrame;
}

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

    // The name, or "GUSET%05d" with the id while the player has chosen none (id 42: "GUSET00042").
    std::string getDisplayName() const;
    // The flag's sprite frame for the country; none when the country is empty or has no flag.
    eng::SpriteFrame* getFlag() const;
    // The player's own profile: the id is the account's.
    bool isMe() const;
    // The player follows this user (the following list of the friends manager).
    bool isFollowing() const;
    // Id, name, avatar and country from the player's account.
    void copyFromAccount();

    // The player's own profile, the one of the player's level list.
    static User* getMe();
    // Where getMe finds the own level list's profile (null while the list has none); start-up installs
    // the level manager's (installGameWiring).
    static void setOwnListProfile(std::function<User*()> profile);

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
