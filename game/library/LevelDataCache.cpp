#include "game/library/LevelDataCache.h"

#include "game/base/LevelIds.h"
#include "game/bridge/Nimbo.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/FileCache.h"
#include "game/library/LevelData.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

namespace game {

LevelDataCache& LevelDataCache::shared() {
    static LevelDataCache* cache = new LevelDataCache(); // never destroyed
    return *cache;
}

LevelDataInternal* LevelDataCache::get(int id) const {
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : it->second.get();
}

void LevelDataCache::put(int id, LevelDataInternal* picture) {
    if (picture)
        pictures_[id] = picture;
    else
        pictures_.erase(id);
}

void LevelDataCache::clear(int id) {
    pictures_.erase(id);
}

void LevelDataCache::load(LevelData* level, LoadCallback callback) {
    if (LevelDataInternal* picture = get(level->id)) {
        callback(picture);
        return;
    }
    if (level->isAdmin()) {
        loadFromNetwork(level->id, std::move(callback));
        return;
    }
    loadFromLocal(level, [this, id = level->id, callback](LevelDataInternal* picture) {
        if (picture)
            callback(picture);
        else
            loadFromNetwork(id, callback);
    });
}

void LevelDataCache::loadFromNetwork(int id, LoadCallback callback) {
    // Only published levels have their picture on the server: packaged ones live in the archive alone,
    // and a level still being made has no id.
    if (!isServerLevelId(id)) {
        eng::logWarning("level %d: no picture found", id);
        callback(nullptr);
        return;
    }
    NetworkUtils::GET("levels/" + std::to_string(id) + "/data",
                      [this, id, callback](bool ok, const std::string& body) {
                          LevelDataInternal* picture = ok ? parseData(id, body) : nullptr;
                          // Only a picture that parsed is kept on disk, so the file never holds an error
                          // page.
                          if (picture) {
                              FileCache::getLevels()->write(std::to_string(id), body);
                              FileCache::getLevels()->checkQuota();
                          } else {
                              eng::logWarning("level %d: no picture found", id);
                          }
                          callback(picture);
                      });
}

void LevelDataCache::loadFromLocal(LevelData* level, LoadCallback callback) {
    const int id = level->id;
    const bool builtin = level->isBuiltin();
    // The path is taken here: the worker touches neither the cache nor the level.
    const std::string path = builtin ? std::string() : getCacheFile(id);
    auto read = [id, builtin, path]() { return builtin ? loadBuiltin(id) : loadCache(path); };
    auto done = [this, id, callback](std::optional<nlohmann::json> object) {
        eng::RefPtr<LevelDataInternal> picture;
        if (object)
            picture = readPicture(*object);
        if (picture)
            put(id, picture.get());
        callback(picture.get());
    };
    if (!eng::AsyncTaskPool::getInstance().enqueueWithResult(read, done))
        callback(nullptr);
}

std::optional<nlohmann::json> LevelDataCache::loadBuiltin(int id) {
    std::vector<uint8_t> bytes = nimbo::readZipEntry(BuiltinDataSource::kArchive, std::to_string(id));
    if (bytes.empty())
        return std::nullopt;
    nlohmann::json object = eng::readMsgpack(bytes);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

std::optional<nlohmann::json> LevelDataCache::loadCache(const std::string& path) {
    auto text = eng::FileUtils::getInstance().readText(path);
    if (!text)
        return std::nullopt;
    nlohmann::json object = eng::readJson(*text);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

LevelDataInternal* LevelDataCache::parseData(int id, const std::string& text) {
    nlohmann::json object = eng::readJson(text);
    LevelDataInternal* picture = object.is_discarded() ? nullptr : readPicture(object);
    if (picture)
        put(id, picture);
    return picture;
}

LevelDataInternal* LevelDataCache::readPicture(const nlohmann::json& object) {
    // A reply that is an object but no picture ({}, {"error": ...}, pieces of the wrong shape) would
    // otherwise read as an empty picture: a level with nothing to play, kept on disk for good.
    if (!object.is_object())
        return nullptr;
    auto shapes = object.find("shapes");
    if (shapes == object.end() || !shapes->is_array() || shapes->empty())
        return nullptr;
    LevelDataInternal* picture = LevelDataInternal::fromJson(object);
    if (!picture || picture->shapes.size() != shapes->size() || picture->getFrameCount() == 0)
        return nullptr;
    return picture;
}

std::string LevelDataCache::getCacheFile(int id) {
    return FileCache::getLevels()->getFullName(std::to_string(id));
}

} // namespace game
