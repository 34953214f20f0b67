#include "game/online/User.h"

#include "game/model/LevelDataInternal.h"
#include "game/online/AccountManager.h"
#include "game/online/JsonOpt.h"
#include "game/online/UserCache.h"

namespace game {

User* User::create(uint32_t id) {
    auto* user = new User(id);
    user->autorelease();
    return user;
}

User* User::fromJson(const nlohmann::json& object) {
    if (!object.is_object())
        return nullptr;
    uint32_t id = 0;
    opt(object, "id", id);
    if (User* cached = UserCache::sharedCache().get(id)) {
        cached->readJson(object);
        return cached;
    }
    User* user = create(id);
    user->readJson(object);
    return UserCache::sharedCache().put(user);
}

void User::readJson(const nlohmann::json& object) {
    opt(object, "id", id);
    if (opt(object, "name", name))
        name = trimWhiteSpace(name);
    opt(object, "avatar", avatar);
    opt(object, "decor", decor);
    opt(object, "country", country);
    opt(object, "created_count", createdCount);
    opt(object, "follow_count", followCount);
    opt(object, "fans_count", fansCount);
    opt(object, "like_count", likeCount);
}

nlohmann::json User::toJson() const {
    return {{"id", id},
            {"name", name},
            {"avatar", avatar},
            {"decor", decor},
            {"country", country},
            {"created_count", createdCount},
            {"follow_count", followCount},
            {"fans_count", fansCount},
            {"like_count", likeCount}};
}

void User::copyFromAccount() {
    const Account& account = AccountManager::getInstance()->getAccount();
    id = account.id;
    name = account.name;
    avatar = account.avatar;
    country = account.country;
}

} // namespace game
