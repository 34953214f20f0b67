#pragma once

#include "game/online/User.h"

#include "engine/base/RefPtr.h"

#include <functional>
#include <vector>

namespace game {

// The people the player follows, as the server last listed them. So far the following list with its
// reload rule and the stale mark after an account switch; fans, recommendations, new creations and
// following or unfollowing someone come with the friends screens. Single instance, main thread.
class FriendManager {
public:
    static FriendManager& getInstance();
    // Forgets the instance; the next getInstance() starts empty (tests use it).
    static void unload();

    const std::vector<eng::RefPtr<User>>& getFollowing() const { return following_; }
    // A user with the same id is in the following list.
    bool isFollowing(const User* user) const;

    // GET "user/following"; on success the list becomes the reply's "users" and the load time is now.
    // On failure nothing changes. The callback (may be empty) gets whether the list was replaced.
    void loadFollowing(std::function<void(bool ok)> callback = nullptr);
    // More than 60 seconds since the last successful load of that list.
    bool needReloadFollowing() const;
    bool needReloadFans() const;
    // Both lists count as never loaded: the player switched to another account.
    void markCacheDirty();

private:
    FriendManager() = default;

    std::vector<eng::RefPtr<User>> following_;
    double lastFollowingLoad_ = 0;
    double lastFansLoad_ = 0;
};

} // namespace game
