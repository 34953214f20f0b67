/*
 * Hands out level lists by type and runs the server actions on single levels, bringing the level
 * and the lists into line with the reply. Lists are made on first request and kept in sources_, so
 * lookups and removals across lists reach those already asked for and no others. An action sends
 * its request, applies the outcome in the reply callback and calls the caller's callback last, so
 * the caller sees the settled state. Reply callbacks capture a reference or an id and find the
 * manager through getInstance(), so a reply arriving after unload() meets a fresh instance rather
 * than a dangling pointer.
 */
#include "game/library/LevelManager.h"

#include "game/base/BuildConfig.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataCache.h"
#include "game/library/PackStore.h"
#include "game/online/NetworkUtils.h"
#include "game/online/User.h"
#include "game/storage/DbHelper.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace game {

std::unique_ptr<LevelManager>& LevelManager::instance() {
    // The holder is leaked so that no list destructor runs during static destruction at exit;
    // unload() destroys the manager inside it, not the holder.
    static auto* holder = new std::unique_ptr<LevelManager>(); // never destroyed
    return *holder;
}

LevelManager& LevelManager::getInstance() {
    // Must stay a reference, because the reset below has to fill the shared holder.
    auto& manager = instance();
    if (!manager)
        manager.reset(new LevelManager());
    return *manager;
}

void LevelManager::unload() {
    instance().reset();
}

bool LevelManager::isAdminBuild() {
    return !nimbo::BuildConfig::shared().adminToken.empty();
}

LevelDataSource* LevelManager::getDataSource(LevelDataSourceType type) {
    // Player lists are one per user, so a type alone cannot identify one.
    if (type == LevelDataSourceType::Unknown || type == LevelDataSourceType::User)
        return nullptr;
    // Callers of getAdminLevels() must therefore expect null in an ordinary build.
    if (type == LevelDataSourceType::Admin && !isAdminBuild())
        return nullptr;
    auto it = sources_.find(type);
    if (it != sources_.end())
        return it->second.get();
    eng::RefPtr<LevelDataSource> source(LevelDataSource::create(type));
    if (type != LevelDataSourceType::Mine) // the own list has read its cache while being made
        source->loadCache();
    // The list is kept even when loadCache() found nothing, so later requests return the same list
    // without reading the file again. The map's reference keeps the returned raw pointer valid
    // until unload().
    sources_.emplace(type, source);
    return source.get();
}

BuiltinDataSource* LevelManager::getKPQLevels() {
    if (!builtin_) {
        builtin_ = BuiltinDataSource::create();
        builtin_->loadCache();
    }
    return builtin_.get();
}

LevelDataSource* LevelManager::getUserLevels(User* user) {
    // Not entered in sources_, so removeAllCached() and notifyAllChanged() do not reach this list,
    // and the caller must hold its own reference to keep it.
    return LevelDataSource::create(user);
}

namespace {

std::string levelPath(const LevelData* level, const char* action) {
    // For id 42 and action "like" this gives "levels/42/like".
    return "levels/" + std::to_string(level->id) + "/" + action;
}

} // namespace

void LevelManager::like(LevelData* level, Callback settled) {
    // As the flag is set before the reply, a second tap during the request also ends here, without
    // calling `settled`.
    if (!level || level->isLiked())
        return;
    // Captured by the callback, this keeps the level alive until the reply even if its list drops
    // it.
    eng::RefPtr<LevelData> keep(level);
    level->setLiked(true); // the button changes before the server answers
    NetworkUtils::POST(levelPath(level, "like"), nullptr, [keep, settled](bool ok, const std::string&) {
        if (!ok) {
            keep->setLiked(false);
            if (settled)
                settled(false);
            return;
        }
        // The liked list gets a copy of its own, liked and with the counts the player sees.
        eng::RefPtr<LevelData> copy(LevelData::createCopy(*keep));
        // insert() copies a level that has a source; with none, this very object goes into the
        // list.
        copy->source = nullptr;
        LevelManager::getInstance().getLiked()->insert(copy.get());
        if (settled)
            settled(true);
    });
}

void LevelManager::unlike(LevelData* level, Callback settled) {
    if (!level || !level->isLiked())
        return;
    eng::RefPtr<LevelData> keep(level);
    level->setLiked(false);
    NetworkUtils::POST(levelPath(level, "unlike"), nullptr, [keep, settled](bool ok, const std::string&) {
        // Removal goes by id because the liked list holds a separate copy, not the object `keep`
        // points to.
        if (ok)
            LevelManager::getInstance().getLiked()->removeById(keep->id);
        else
            keep->setLiked(true);
        if (settled)
            settled(ok);
    });
}

void LevelManager::report(LevelData* level, Callback callback) {
    // `level` must not be null; its id is read before the request goes out, so the level need not
    // outlive this call.
    NetworkUtils::POST(levelPath(level, "report"), nullptr, [callback](bool ok, const std::string&) {
        if (callback)
            callback(ok);
    });
}

void LevelManager::acceptReport(LevelData* level, Callback callback) {
    settleReport(level, "accept", std::move(callback));
}

void LevelManager::ignoreReport(LevelData* level, Callback callback) {
    settleReport(level, "ignore", std::move(callback));
}

void LevelManager::settleReport(LevelData* level, const char* verdict, Callback callback) {
    // For level 42 and "accept" the path is "admin/spams/42/accept".
    const std::string path = "admin/spams/" + std::to_string(level->id) + "/" + verdict;
    NetworkUtils::POST(path, nullptr, [id = level->id, callback](bool ok, const std::string&) {
        if (ok)
            if (LevelDataSource* spams = LevelManager::getInstance().getSpams())
                spams->removeById(id);
        if (callback)
            callback(ok);
    });
}

void LevelManager::loadAssignableUsers(UsersCallback callback) {
    if (!isAdminBuild()) {
        if (callback)
            callback(false, {});
        return;
    }
    NetworkUtils::GET("admin/fakeUsers", [callback](bool ok, const std::string& body) {
        std::vector<eng::RefPtr<User>> users;
        // A failed request leaves a null value, which is neither array nor object, so `list` stays
        // null and the callback gets false.
        nlohmann::json reply = ok ? eng::readJson(body) : nlohmann::json();
        // A bare list, or {"users": [...]} as the other people lists come.
        const nlohmann::json* list = reply.is_array() ? &reply : nullptr;
        // The object test comes first because indexing an array by a string key throws. `list`
        // points into `reply`, which must outlive the loop.
        if (reply.is_object() && reply.contains("users") && reply["users"].is_array())
            list = &reply["users"];
        if (list)
            for (const nlohmann::json& object : *list)
                if (User* user = User::fromJson(object))
                    users.emplace_back(user);
        // Success means a list was found: an empty one gives true with no users, and entries that
        // yield no User are skipped.
        if (callback)
            callback(list != nullptr, users);
    });
}

void LevelManager::assignLevel(LevelData* level, User* user, Callback callback) {
    if (!isAdminBuild() || !level || !level->isAdmin() || !user) {
        if (callback)
            callback(false);
        return;
    }
    eng::RefPtr<LevelData> keep(level);
    eng::RefPtr<User> author(user);
    // The nested braces build a JSON object, since each inner pair starts with a string:
    // {"levelId": 42, "userId": 7}.
    NetworkUtils::POST("admin/assign", nlohmann::json{{"levelId", level->id}, {"userId", user->id}},
                       [keep, author, callback](bool ok, const std::string&) {
                           if (ok) {
                               keep->user = author;
                               // Read when the reply arrives, as the level may have joined or left
                               // a list since the request.
                               if (LevelDataSource* source = keep->source)
                                   source->notifyChanged();
                           }
                           if (callback)
                               callback(ok);
                       });
}

LevelData* LevelManager::getToday() {
    DailyPack* month = PackStore::shared().getCurrentMonth();
    return month ? month->getToday() : nullptr;
}

void LevelManager::loadLevelById(int id, LevelCallback callback) {
    for (auto& [type, source] : sources_) {
        if (LevelData* level = source->findById(id)) {
            // Runs before loadLevelById() returns, unlike the download path. `callback` must not
            // be empty, since it is called unchecked.
            callback(level);
            return;
        }
    }
    NetworkUtils::GET("levels/" + std::to_string(id), [callback](bool ok, const std::string& body) {
        nlohmann::json record = ok ? eng::readJson(body) : nlohmann::json();
        if (!record.is_object()) {
            callback(nullptr);
            return;
        }
        // This reference ends with the reply callback, so a receiver that wants to keep the level
        // must take its own.
        eng::RefPtr<LevelData> level(LevelData::create());
        level->readJson(record);
        callback(level.get());
    });
}

void LevelManager::removeAllCached(int id) {
    for (auto& [type, source] : sources_)
        source->removeById(id);
    LevelDataCache::shared().clear(id);
    DbHelper::open().execSql("DELETE FROM finished WHERE levelId=?", id);
}

void LevelManager::updateUserInfo() {
    // Creates the player's own list first if nothing has asked for it yet.
    getMyLevels()->takeAccount();
}

void LevelManager::notifyAllChanged() {
    for (auto& [type, source] : sources_)
        source->notifyChanged();
}

} // namespace game
