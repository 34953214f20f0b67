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

    // These read the list, first loading it from its cache file while it is empty.
    // The number of the list's levels that are finished.
    int getFinishCount();
    // The list has levels and every one of them is finished.
    bool isFinished();
    // Finished levels in percent of the list (0 for an empty list), rounded down.
    int getProgress();
    // The first level not yet finished; the first level when all are; none for an empty list.
    LevelData* getFirst();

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
