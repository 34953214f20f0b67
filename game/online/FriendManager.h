#pragma once

#include "game/base/Obserable.h"
#include "game/online/FriendListener.h"
#include "game/online/User.h"

#include "engine/base/RefPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace game {

// The player's social circle as the server last listed it: the people the player follows, the fans (and
// which of them are new since the fans screen was last seen), recommended people, and how many levels
// each followed player had made when the player last looked at their page. Single instance, main thread.
//
// Files in the writable directory: "fc_cache" (seen creation counts: little-endian 32-bit words, magic
// 0xCAFE0000, count, then id and count pairs), "fans" (the last fans reply) and "ofans" (the fans list
// the player has acknowledged).
class FriendManager : public Obserable<FriendListener> {
public:
    static constexpr uint32_t kSeenMagic = 0xCAFE0000u;
    static constexpr double kReloadSeconds = 60;

    static FriendManager& getInstance();
    // Forgets the instance; the next getInstance() starts afresh from the files (tests use it).
    static void unload();

    const std::vector<eng::RefPtr<User>>& getFollowing() const { return following_; }
    const std::vector<eng::RefPtr<User>>& getFans() const { return fans_; }
    const std::vector<eng::RefPtr<User>>& getNewFans() const { return newFans_; }
    const std::vector<eng::RefPtr<User>>& getRecommendation() const { return recommendation_; }
    // A user with the same id is in the following list.
    bool isFollowing(const User* user) const;
    // New fans, or a followed player with levels not yet seen.
    bool hasNew() const;
    // Levels `user` made since the player last visited their page (all of them when never visited).
    int getNewCreationCount(const User* user) const;
    int getAllNewCreateCount() const;
    // The player looked at a followed user's levels: their count so far is seen (the listeners hear it as
    // a change of the following list when it changes a count).
    void markVisited(const User* user);
    // The fans screen was shown: the current fans become the acknowledged list.
    void clearNewFans();

    // GET "user/following" / "user/fans"; on success the list becomes the reply's "users", the listeners
    // hear it and the load time is now. On failure nothing changes. The callback (may be empty) gets
    // whether the list was replaced.
    void loadFollowing(std::function<void(bool ok)> callback = nullptr);
    void loadFans(std::function<void(bool ok)> callback = nullptr);
    // From memory when loaded within the last minute, else GET "user/re"; the listeners hear the list.
    void loadRecommendation();
    // POST "user/follow" / "user/unfollow" {"userId": id}; on success the following list changes. The
    // listeners are told and the callback gets the result either way.
    void followUser(User* user, std::function<void(bool ok)> callback);
    void unfollowUser(User* user, std::function<void(bool ok)> callback);

    // More than 60 seconds since the last successful load of that list.
    bool needReloadFollowing() const;
    bool needReloadFans() const;
    // Both lists count as never loaded: the player switched to another account.
    void markCacheDirty();

    void notifyFriendsChanged();
    void notifyFansChanged();
    void notifyNewRecommendation(const std::vector<eng::RefPtr<User>>& users);

    // More than `seconds` since `time` (Unix seconds).
    static bool passed(double time, double seconds);

private:
    FriendManager();
    void loadSeenCreations();
    void saveSeenCreations() const;
    void readFans(const std::string& body);
    void follow(User* user, bool on, std::function<void(bool ok)> callback);

    std::vector<eng::RefPtr<User>> following_;
    std::vector<eng::RefPtr<User>> fans_;
    std::vector<eng::RefPtr<User>> recommendation_;
    std::vector<eng::RefPtr<User>> newFans_;
    double lastFollowingLoad_ = 0;
    double lastFansLoad_ = 0;
    double lastRecommendationLoad_ = 0;
    std::unordered_map<uint32_t, int32_t> seenCreations_;
};

} // namespace game
