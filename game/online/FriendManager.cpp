/*
 * Turns the server's people replies into lists held in memory and tells the listeners when they
 * change. Replies arrive later, so their handlers look the manager up again instead of capturing
 * it. A fan is new when its id is missing from the acknowledged file, which clearNewFans replaces
 * with the last fans reply on the task pool. Seen level counts are read once on construction,
 * rewritten by markVisited, and subtracted from a user's current count to give the new levels.
 */
#include "game/online/FriendManager.h"

#include "game/base/JsonOpt.h"
#include "game/bridge/Nimbo.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <memory>
#include <set>

namespace game {
namespace {

const char* const kSeenFile = "fc_cache";
const char* const kFansFile = "fans";
const char* const kAcknowledgedFile = "ofans";

// Holding a pointer instead of the manager itself lets unload() destroy it and a later
// getInstance() build another.
std::unique_ptr<FriendManager>& instance() {
    static std::unique_ptr<FriendManager> manager;
    return manager;
}

std::string writable(const char* name) {
    return eng::FileUtils::getInstance().getWritablePath() + name;
}

// The "users" of a people reply or file; nothing when it is no such object.
std::optional<std::vector<eng::RefPtr<User>>> readUsers(const std::string& text) {
    nlohmann::json reply = eng::readJson(text); // a body that does not parse is no list
    if (!reply.is_object())
        return std::nullopt;
    // From here on the result is a list, perhaps an empty one: an object without a "users" array,
    // such as {}, counts as a reply naming nobody, not as a failure. Members that User::fromJson
    // refuses are skipped.
    std::vector<eng::RefPtr<User>> users;
    nlohmann::json list;
    if (opt(reply, "users", list) && list.is_array())
        for (const auto& member : list)
            if (User* user = User::fromJson(member))
                users.emplace_back(user);
    return users;
}

// Lowest byte first whatever the machine's own order: 0xCAFE0000 goes out as 00 00 FE CA.
void putWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(word >> (8 * i)));
}

} // namespace

FriendManager& FriendManager::getInstance() {
    auto& manager = instance();
    // The constructor is private, so std::make_unique could not call it.
    if (!manager)
        manager.reset(new FriendManager());
    return *manager;
}

void FriendManager::unload() {
    instance().reset();
}

FriendManager::FriendManager() {
    loadSeenCreations();
}

// Exactly `seconds` is not yet passed. A time of 0, as before the first load, lies so far back
// that it always is.
bool FriendManager::passed(double time, double seconds) {
    return eng::Clock::now() - time > seconds;
}

// Ids are compared, not pointers, so another User object for the same player matches too.
bool FriendManager::isFollowing(const User* user) const {
    return user &&
           std::any_of(following_.begin(), following_.end(),
                       [user](const eng::RefPtr<User>& followed) { return followed->id == user->id; });
}

bool FriendManager::hasNew() const {
    return !newFans_.empty() || std::any_of(following_.begin(), following_.end(), [this](const auto& user) {
        return getNewCreationCount(user.get()) > 0;
    });
}

// With 5 levels seen and 8 made the result is 3; with no entry it is 8. When levels were deleted,
// say 8 seen and 6 left, it is 0, never negative.
int FriendManager::getNewCreationCount(const User* user) const {
    if (!user || user->createdCount == 0)
        return 0;
    auto it = seenCreations_.find(user->id);
    if (it == seenCreations_.end())
        return user->createdCount;
    return it->second >= user->createdCount ? 0 : user->createdCount - it->second;
}

int FriendManager::getAllNewCreateCount() const {
    int total = 0;
    for (const auto& user : following_)
        total += getNewCreationCount(user.get());
    return total;
}

void FriendManager::markVisited(const User* user) {
    if (!user || user->createdCount == 0 || !isFollowing(user))
        return;
    auto it = seenCreations_.find(user->id);
    // An unchanged count costs no file write and no notification. A count that fell is stored as
    // well: after 8 seen and 6 left, the entry becomes 6, so the next level made shows as 1 new.
    if (it != seenCreations_.end() && it->second == user->createdCount)
        return;
    seenCreations_[user->id] = user->createdCount;
    saveSeenCreations();
    notifyFriendsChanged(); // the badges counting that player's new levels go
}

void FriendManager::loadSeenCreations() {
    seenCreations_.clear();
    auto bytes = eng::FileUtils::getInstance().readBytes(writable(kSeenFile));
    if (!bytes)
        return;
    size_t at = 0;
    // Reads the four bytes at `at`, lowest first, and steps past them. With fewer than four left
    // it returns false and moves nothing.
    auto word = [&](uint32_t& out) {
        if (at + 4 > bytes->size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
            out |= uint32_t((*bytes)[at + size_t(i)]) << (8 * i);
        at += 4;
        return true;
    };
    uint32_t magic = 0, count = 0;
    // A short header or another magic leaves the map empty, so all levels of followed players
    // count as new.
    if (!word(magic) || magic != kSeenMagic || !word(count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, created = 0;
        if (!word(id) || !word(created))
            return; // the pairs read so far stay
        // A zero count says no more than a missing entry: either way all of the user's levels are
        // new.
        if (created != 0)
            seenCreations_[id] = int32_t(created);
    }
}

// Rewrites the whole file in the order loadSeenCreations reads it; two pairs take 8 + 2 * 8 = 24
// bytes.
void FriendManager::saveSeenCreations() const {
    std::vector<uint8_t> bytes;
    putWord(bytes, kSeenMagic);
    putWord(bytes, uint32_t(seenCreations_.size()));
    for (const auto& [id, count] : seenCreations_) {
        putWord(bytes, id);
        putWord(bytes, uint32_t(count));
    }
    eng::FileUtils::getInstance().writeBytes(writable(kSeenFile), bytes);
}

void FriendManager::clearNewFans() {
    if (newFans_.empty())
        return;
    // Emptied before the listeners are told, so one that calls getNewFans() from its handler
    // already finds none.
    newFans_.clear();
    notify([](FriendListener* l) { l->onNewFansSeen(); });
    // The current list becomes the acknowledged one, off the main thread.
    const std::string fans = writable(kFansFile), acknowledged = writable(kAcknowledgedFile);
    // The task captures copies of the two paths and touches no member of the manager, which
    // belongs to the main thread.
    eng::AsyncTaskPool::getInstance().enqueue([fans, acknowledged] {
        auto& files = eng::FileUtils::getInstance();
        // Without a stored reply nothing could take the acknowledged list's place, so the old one
        // must stay.
        if (!files.isFileExist(fans))
            return;
        files.remove(acknowledged);
        files.renameFile(fans, acknowledged);
    });
}

void FriendManager::loadFollowing(std::function<void(bool ok)> callback) {
    NetworkUtils::GET("user/following", [callback](bool ok, const std::string& body) {
        auto users = ok ? readUsers(body) : std::nullopt;
        FriendManager& manager = getInstance();
        // A failed request and an unreadable body both end up as no list here, leaving the old
        // list and its load time alone.
        if (users) {
            manager.following_ = std::move(*users);
            manager.lastFollowingLoad_ = eng::Clock::now();
            manager.notifyFriendsChanged();
        }
        if (callback)
            callback(users.has_value());
    });
}

void FriendManager::loadFans(std::function<void(bool ok)> callback) {
    NetworkUtils::GET("user/fans", [callback](bool ok, const std::string& body) {
        // The body is checked before readFans runs, because that method replaces the fans and
        // writes files without reporting a failure.
        const bool read = ok && readUsers(body).has_value();
        FriendManager& manager = getInstance();
        if (read) {
            manager.readFans(body);
            manager.lastFansLoad_ = eng::Clock::now();
            manager.notifyFansChanged();
        }
        if (callback)
            callback(read);
    });
}

void FriendManager::readFans(const std::string& body) {
    fans_ = readUsers(body).value_or(std::vector<eng::RefPtr<User>>());
    auto& files = eng::FileUtils::getInstance();
    auto acknowledgedText = files.readText(writable(kAcknowledgedFile));
    if (!acknowledgedText) {
        // The first list ever: everyone counts as seen.
        files.writeText(writable(kAcknowledgedFile), body);
        newFans_.clear();
        return;
    }
    // An acknowledged list that does not read counts as empty.
    const auto acknowledged = readUsers(*acknowledgedText).value_or(std::vector<eng::RefPtr<User>>());
    // The reply is stored as received, so clearNewFans can acknowledge it with a rename alone.
    files.writeText(writable(kFansFile), body);
    std::set<uint32_t> seen;
    for (const auto& user : acknowledged)
        seen.insert(user->id);
    newFans_.clear();
    // If ids 1 and 2 are acknowledged and the reply lists 3 and 1, only 3 is new.
    for (const auto& fan : fans_)
        if (!seen.count(fan->id))
            newFans_.push_back(fan);
}

void FriendManager::loadRecommendation() {
    // An empty list is never answered from memory, even just after a load, so the server is asked
    // again.
    if (!recommendation_.empty() && !passed(lastRecommendationLoad_, kReloadSeconds)) {
        notifyNewRecommendation(recommendation_);
        return;
    }
    NetworkUtils::GET("user/re", [](bool ok, const std::string& body) {
        auto users = ok ? readUsers(body) : std::nullopt;
        // On failure the listeners hear nothing, and the load time stays old, so the next call
        // sends a new request.
        if (!users)
            return;
        FriendManager& manager = getInstance();
        manager.recommendation_ = std::move(*users);
        manager.lastRecommendationLoad_ = eng::Clock::now();
        manager.notifyNewRecommendation(manager.recommendation_);
    });
}

void FriendManager::followUser(User* user, std::function<void(bool ok)> callback) {
    follow(user, true, std::move(callback));
}

void FriendManager::unfollowUser(User* user, std::function<void(bool ok)> callback) {
    nimbo::onEvent("Friends_following_deleted");
    follow(user, false, std::move(callback));
}

void FriendManager::follow(User* user, bool on, std::function<void(bool ok)> callback) {
    if (!user) {
        if (callback)
            callback(false);
        return;
    }
    // The reply comes after this call has returned, so the reference keeps the user alive until
    // then.
    eng::RefPtr<User> keep(user);
    NetworkUtils::POST(on ? "user/follow" : "user/unfollow", nlohmann::json{{"userId", user->id}},
                       [keep, on, callback](bool ok, const std::string&) {
                           FriendManager& manager = getInstance();
                           if (ok) {
                               auto& list = manager.following_;
                               // Removing the id first in both cases prevents duplicates. From ids
                               // 1, 2, following 2 gives 2, 1 and unfollowing 2 gives 1.
                               list.erase(std::remove_if(list.begin(), list.end(),
                                                         [&](const auto& u) { return u->id == keep->id; }),
                                          list.end());
                               if (on)
                                   list.insert(list.begin(), keep);
                           }
                           manager.notifyFriendsChanged();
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

// Only the load times are reset; the lists stay readable until a successful load replaces them.
void FriendManager::markCacheDirty() {
    lastFollowingLoad_ = 0;
    lastFansLoad_ = 0;
}

void FriendManager::notifyFriendsChanged() {
    notify([](FriendListener* l) { l->onFriendsChanged(); });
}

void FriendManager::notifyFansChanged() {
    notify([](FriendListener* l) { l->onFansChanged(); });
}

void FriendManager::notifyNewRecommendation(const std::vector<eng::RefPtr<User>>& users) {
    // Callers pass recommendation_ itself; the copy gives every listener the same list even if a
    // handler causes the member to change during the round.
    const auto copy = users;
    notify([&copy](FriendListener* l) { l->onNewRecommendation(copy); });
}

} // namespace game
