#pragma once

#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelDataSource.h"
#include "game/model/LevelDataSourceType.h"

#include "engine/base/RefPtr.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace game {

class LevelData;
class User;

// The owner of the level lists, created on demand and kept for the whole process, and the place of the
// actions on one level that concern several lists: liking and unliking, reporting, the administrator's
// verdict on a reported level, finding a level by id and forgetting a deleted level everywhere. Single
// instance, main thread.
class LevelManager {
public:
    using LevelCallback = std::function<void(LevelData* level)>;

    static LevelManager& getInstance();
    // Forgets the instance and its lists; the next getInstance() starts afresh (tests use it).
    static void unload();

    // The list of that type, created and read from its cache file on first request. None for Unknown and
    // User (made by getUserLevels), and for Admin outside the administrator build.
    LevelDataSource* getDataSource(LevelDataSourceType type);
    LevelDataSource* getMyLevels() { return getDataSource(LevelDataSourceType::Mine); }
    LevelDataSource* getLiked() { return getDataSource(LevelDataSourceType::Liked); }
    LevelDataSource* getTrending() { return getDataSource(LevelDataSourceType::Trending); }
    LevelDataSource* getRecents() { return getDataSource(LevelDataSourceType::Recent); }
    LevelDataSource* getSpams() { return getDataSource(LevelDataSourceType::Spam); }
    LevelDataSource* getAdminLevels() { return getDataSource(LevelDataSourceType::Admin); }
    // The packaged levels, read from the archive on the first call. Kept apart from the other lists: the
    // operations over every list leave it alone.
    BuiltinDataSource* getKPQLevels();
    // A fresh list of one player's levels for the screen that shows it (autoreleased).
    LevelDataSource* getUserLevels(User* user);
    // Today's daily level, from the current month of the daily archive; none when it is not there yet.
    LevelData* getToday();

    using Callback = std::function<void(bool ok)>;

    // Likes show at once and flip back when the server refuses; a successful like puts a copy of the
    // level at the top of the liked list, an unlike takes it out. Nothing is sent when the level is liked
    // already (or not liked, for unlike). `settled`, when given, is called with the reply's success
    // once the level holds its final state (after a refusal has flipped it back).
    void like(LevelData* level, Callback settled = nullptr);
    void unlike(LevelData* level, Callback settled = nullptr);
    // Reports a level as unsuitable; nothing changes here.
    void report(LevelData* level, Callback callback);
    // The administrator's verdict on a reported level; either way it leaves the spam list.
    void acceptReport(LevelData* level, Callback callback);
    void ignoreReport(LevelData* level, Callback callback);
    // Administrator build: the accounts levels may be given to (GET "admin/fakeUsers", a list of user
    // objects). The callback gets false and no one when the request fails or this is no administrator
    // build.
    using UsersCallback = std::function<void(bool ok, const std::vector<eng::RefPtr<User>>& users)>;
    void loadAssignableUsers(UsersCallback callback);
    // Administrator build, administrator levels only (else false at once): POST "admin/assign"
    // {"levelId", "userId"}. On success `user` is the level's author and the level's list is told.
    void assignLevel(LevelData* level, User* user, Callback callback);

    // The first list (in type order) holding a level of that id gives it at once; otherwise it is
    // downloaded ("levels/%d") as a level of no list. None when it cannot be had. The packaged levels are
    // not searched.
    void loadLevelById(int id, LevelCallback callback);
    // A level deleted on the server leaves every list (each notifying), the picture cache and the
    // finished levels of the local database.
    void removeAllCached(int id);
    void notifyAllChanged();
    // The player's own list takes the account's id, name, avatar and country.
    void updateUserInfo();

    // The administrator build is the one configured with an administrator token.
    static bool isAdminBuild();

private:
    LevelManager() = default;
    void settleReport(LevelData* level, const char* verdict, Callback callback);
    static std::unique_ptr<LevelManager>& instance();
    friend std::default_delete<LevelManager>;
    ~LevelManager() = default;

    std::map<LevelDataSourceType, eng::RefPtr<LevelDataSource>> sources_;
    eng::RefPtr<BuiltinDataSource> builtin_;
};

} // namespace game
