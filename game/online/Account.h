#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace eng {
class SpriteFrame;
}

namespace game {

// The signed-in player, a plain value held by the account manager. An empty token means signed out.
struct Account {
    uint32_t id = 0;         // "id": server user id, 0 when there is no account
    std::string name;        // "name": display name chosen by the player, may be empty
    std::string avatar;      // "avatar": a built-in avatar name or an image URL
    std::string country;     // "country": two-letter country code
    std::string token;       // "token": session token sent with every request
    std::string shareCode;   // "shareCode": the player's public code, used in invitation links
    bool thirdParty = false; // "3rd": signed in through Facebook or QQ

    // The flag's sprite frame ("de.png" for "DE"); none when the country is empty or has no frame.
    eng::SpriteFrame* getFlag() const;

    bool operator==(const Account&) const = default;
};

// Every member of `object` read leniently: missing or ill-typed members keep their value.
void from_json(const nlohmann::json& object, Account& account);
void to_json(nlohmann::json& object, const Account& account);

// The sprite frame of a country's flag: the code in lower case followed by ".png"; none when empty.
eng::SpriteFrame* flagFrame(const std::string& country);

} // namespace game
