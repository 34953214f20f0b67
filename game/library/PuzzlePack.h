#pragma once

#include "game/library/LevelDataSource.h"

#include <cstdint>
#include <string>

namespace game {

// A pack of levels: a level list with a catalog, a name and a description. The daily months are packs
// (DailyPack); the special packs of the server's catalog would be the others.
class PuzzlePack : public LevelDataSource {
public:
    enum Catalog : int32_t {
        kSpecial = 0,
        kDaily = 1,
    };

    virtual std::string getCatalogName() const { return {}; }
    std::string getName() const override { return name; }
    virtual std::string getDesc() const { return description; }

    // A pack is fetched once: only while it is empty.
    bool shouldRefresh() const override { return isEmpty(); }

    Catalog catalog = kSpecial;
    int32_t id = 0;
    std::string name;
    std::string description;
    int32_t price = 0;
    bool prompt = false;

protected:
    explicit PuzzlePack(LevelDataSourceType type) : LevelDataSource(type) {}
    // Reads the cache file while the list is still empty, so that a pack answers before any download.
    void loadIfEmpty();
};

} // namespace game
