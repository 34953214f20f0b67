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
// actions on one level that concern several lists: finding a level by id and forgetting a deleted level
// everywhere. Single instance, main thread.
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

    // The first list (in type order) holding a level of that id gives it at once; the packaged levels
    // are not searched.
    void loadLevelById(int id, LevelCallback callback);
    // A level deleted on the server leaves every list (each notifying) and the picture cache.
    void removeAllCached(int id);
    void notifyAllChanged();

    // The administrator build is the one configured with an administrator token.
    static bool isAdminBuild();

private:
    LevelManager() = default;
    static std::unique_ptr<LevelManager>& instance();
    friend std::default_delete<LevelManager>;
    ~LevelManager() = default;

    std::map<LevelDataSourceType, eng::RefPtr<LevelDataSource>> sources_;
    eng::RefPtr<BuiltinDataSource> builtin_;
};

} // namespace game
