#pragma once

#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelDataSource.h"
#include "game/model/LevelDataSourceType.h"

#include "engine/base/RefPtr.h"

#include <functional>
#include <map>
#include <memory>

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

    using Callback = std::function<void(bool ok)>;

    // Likes show at once and flip back when the server refuses; a successful like puts a copy of the
    // level at the top of the liked list, an unlike takes it out. Nothing is sent when the level is liked
    // already (or not liked, for unlike).
    void like(LevelData* level);
    void unlike(LevelData* level);
    // Reports a level as unsuitable; nothing changes here.
    void report(LevelData* level, Callback callback);
    // The administrator's verdict on a reported level; either way it leaves the spam list.
    void acceptReport(LevelData* level, Callback callback);
    void ignoreReport(LevelData* level, Callback callback);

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
