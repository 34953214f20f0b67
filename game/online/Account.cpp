/*
 * Converts the account to and from JSON and finds the flag image for a country code. Both
 * conversions use the same keys, so a key changed in one must change in the other, or a saved
 * account loses that value on loading.
 */
#include "game/online/Account.h"

#include "game/base/JsonOpt.h"

#include "engine/render/SpriteFrameCache.h"

#include <algorithm>
#include <cctype>

namespace game {

eng::SpriteFrame* flagFrame(const std::string& country) {
    if (country.empty())
        return nullptr;
    std::string name = country;
    // std::tolower is undefined for negative char values, hence the unsigned char parameter.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto& frames = eng::SpriteFrameCache::getInstance();
    name += ".png";
    // Not every code has a flag: a missing one is expected, not worth a warning.
    return frames.hasSpriteFrame(name) ? frames.getSpriteFrameByName(name) : nullptr;
}

eng::SpriteFrame* Account::getFlag() const {
    return flagFrame(country);
}

void from_json(const nlohmann::json& object, Account& account) {
    // Members are read over the account as it stands, so an object without "token" leaves the
    // present token in place.
    opt(object, "id", account.id);
    opt(object, "name", account.name);
    opt(object, "avatar", account.avatar);
    opt(object, "country", account.country);
    opt(object, "token", account.token);
    opt(object, "shareCode", account.shareCode);
    opt(object, "3rd", account.thirdParty);
}

void to_json(nlohmann::json& object, const Account& account) {
    object = {{"id", account.id},           {"name", account.name},   {"avatar", account.avatar},
              {"country", account.country}, {"token", account.token}, {"shareCode", account.shareCode},
              {"3rd", account.thirdParty}};
}

} // namespace game
