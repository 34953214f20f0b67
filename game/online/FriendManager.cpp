#include "game/online/FriendManager.h"

#include "game/base/JsonOpt.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"

#include <algorithm>
#include <memory>

namespace game {
namespace {

constexpr double kReloadSeconds = 60;

std::unique_ptr<FriendManager>& instance() {
    static std::unique_ptr<FriendManager> manager;
    return manager;
}

bool passed(double time, double seconds) {
    return eng::Clock::now() - time > seconds;
}

} // namespace

FriendManager& FriendManager::getInstance() {
    auto& manager = instance();
    if (!manager)
        manager.reset(new FriendManager());
    return *manager;
}

void FriendManager::unload() {
    instance().reset();
}

bool FriendManager::isFollowing(const User* user) const {
    return user &&
           std::any_of(following_.begin(), following_.end(),
                       [user](const eng::RefPtr<User>& followed) { return followed->id == user->id; });
}

void FriendManager::loadFollowing(std::function<void(bool ok)> callback) {
    NetworkUtils::GET("user/following", [callback](bool ok, const std::string& body) {
        nlohmann::json reply = ok ? eng::readJson(body) : nlohmann::json();
        ok = ok && reply.is_object(); // a body that does not parse counts as a failed exchange
        if (ok) {
            FriendManager& manager = getInstance();
            manager.following_.clear();
            nlohmann::json users;
            if (opt(reply, "users", users) && users.is_array())
                for (const auto& member : users)
                    if (User* user = User::fromJson(member))
                        manager.following_.emplace_back(user);
            manager.lastFollowingLoad_ = eng::Clock::now();
        }
        if (callback)
            callback(ok);
    });
}

bool FriendManager::needReloadFollowing() const {
    return passed(lastFollowingLoad_, kReloadSeconds);
}

bool FriendManager::needReloadFans() const {
    return passed(lastFansLoad_, kReloadSeconds);
}

void FriendManager::markCacheDirty() {
    lastFollowingLoad_ = 0;
    lastFansLoad_ = 0;
}

} // namespace game
