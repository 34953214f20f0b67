#pragma once

#include "game/model/LevelDataInternal.h"

#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace game {

class LevelData;

// Level pictures by level id, kept in memory (one reference each) and loaded on demand: a packaged
// level's picture from the archive "builtin.dat", another level's from its file in the level file cache
// or else from the game server ("levels/%d/data"), which also fills that file. Local reads and decoding
// run on the background I/O worker and finish on the main thread. Main thread.
class LevelDataCache {
public:
    using LoadCallback = std::function<void(LevelDataInternal* picture)>;

    static LevelDataCache& shared();

    LevelDataInternal* get(int id) const;
    void put(int id, LevelDataInternal* picture);
    void clear(int id);

    // The picture of `level`: at once when cached, else read from local storage in the background and,
    // when it is not there, downloaded; an administrator level's always comes from the server. The
    // callback gets none when it cannot be had.
    void load(LevelData* level, LoadCallback callback);
    void loadFromLocal(LevelData* level, LoadCallback callback);
    // Downloads the picture, stores its text in the level file cache (within the cache's quota) and
    // caches the picture.
    void loadFromNetwork(int id, LoadCallback callback);

    // Synchronous readers, safe on any thread: the decoded picture object or nothing.
    static std::optional<nlohmann::json> loadBuiltin(int id);
    static std::optional<nlohmann::json> loadCache(const std::string& path);
    // Parses a picture's JSON text and caches it under `id`; none on any error.
    LevelDataInternal* parseData(int id, const std::string& text);
    // The picture of a decoded picture object; none unless it has pieces and every piece reads (an
    // empty object, an error reply or ill-typed pieces are no picture).
    static LevelDataInternal* readPicture(const nlohmann::json& object);
    // The level cache file of a level id.
    static std::string getCacheFile(int id);

private:
    std::unordered_map<int, eng::RefPtr<LevelDataInternal>> pictures_;
};

} // namespace game
