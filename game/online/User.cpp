/*
 * Fills profiles from JSON or from the account and hands out the shared object for a player. Both
 * fromJson and getMe look in the user cache by id before they create anything, so existing holders
 * see the updated fields. getMe prefers the profile supplied by the installed function and falls
 * back to the cache.
 */
#include "game/online/User.h"

#include "game/base/JsonOpt.h"
#include "game/model/LevelDataInternal.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/online/UserCache.h"

#include <cstdio>
#include <utility>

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
    // Updating the cached object in place keeps pointers held elsewhere valid and current.
    if (User* cached = UserCache::sharedCache().get(id)) {
        cached->readJson(object);
        return cached;
    }
    User* user = create(id);
    user->readJson(object);
    // create only returns an autoreleased object; the reference taken by the cache is what keeps
    // it alive.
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

std::string User::getDisplayName() const {
    if (!name.empty())
        return name;
    // Large enough for any id: 5 letters, at most 10 digits and the terminator make 16.
    char text[24];
    std::snprintf(text, sizeof text, "GUSET%05u", unsigned(id));
    return text;
}

eng::SpriteFrame* User::getFlag() const {
    return flagFrame(country);
}

bool User::isMe() const {
    return id == AccountManager::getInstance()->getAccount().id;
}

bool User::isFollowing() const {
    return FriendManager::getInstance().isFollowing(this);
}

// The decoration and the four counts keep their values.
void User::copyFromAccount() {
    const Account& account = AccountManager::getInstance()->getAccount();
    id = account.id;
    name = account.name;
    avatar = account.avatar;
    country = account.country;
}

namespace {

// Built on first use and empty until setOwnListProfile runs, which getMe checks before calling it.
std::function<User*()>& ownListProfile() {
    static std::function<User*()> profile;
    return profile;
}

} // namespace

void User::setOwnListProfile(std::function<User*()> profile) {
    ownListProfile() = std::move(profile);
}

User* User::getMe() {
    if (ownListProfile())
        if (User* listed = ownListProfile()())
            return listed;
    // The list has no profile yet: the player's shared one, from the account.
    uint32_t id = AccountManager::getInstance()->getAccount().id;
    User* me = UserCache::sharedCache().get(id);
    if (!me)
        me = UserCache::sharedCache().put(create(id));
    // Copied on every call, so a name or avatar changed in the account reaches the cached profile.
    me->copyFromAccount();
    return me;
}

} // namespace game
