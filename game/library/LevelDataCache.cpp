#include "game/library/LevelDataCache.h"

#include "game/bridge/Nimbo.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/FileCache.h"
#include "game/model/LevelData.h"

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
    loadFromLocal(level, [id = level->id, callback](LevelDataInternal* picture) {
        if (!picture)
            eng::logWarning("level %d: no picture found", id);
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
            picture = LevelDataInternal::fromJson(*object);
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
    nlohmann::json object = nlohmann::json::from_msgpack(bytes, true, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

std::optional<nlohmann::json> LevelDataCache::loadCache(const std::string& path) {
    auto text = eng::FileUtils::getInstance().readText(path);
    if (!text)
        return std::nullopt;
    nlohmann::json object = nlohmann::json::parse(*text, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    return object;
}

LevelDataInternal* LevelDataCache::parseData(int id, const std::string& text) {
    LevelDataInternal* picture = LevelDataInternal::fromJsonText(text);
    if (picture)
        put(id, picture);
    return picture;
}

std::string LevelDataCache::getCacheFile(int id) {
    return FileCache::getLevels()->getFullName(std::to_string(id));
}

} // namespace game
