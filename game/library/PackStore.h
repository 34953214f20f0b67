#pragma once

#include "game/library/DailyPack.h"

#include "engine/base/RefPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

// The daily archive: one DailyPack per month, newest first, as the server lists them
// ("levels/daily/archives") and as cached in "dailya.json": {"archives": [{"month": "%Y-%m", "count"}]}.
// Single instance, main thread.
class PackStore {
public:
    static constexpr const char* kArchiveFile = "dailya.json";

    static PackStore& shared();
    // Forgets the instance; the next shared() starts afresh (tests use it).
    static void unload();

    // The daily archive (catalog 1), read from its cache file while it is empty; other catalogs have no
    // packs.
    const std::vector<eng::RefPtr<DailyPack>>& getPacks(int catalog);
    // The newest month when it is the current local month; none otherwise.
    DailyPack* getCurrentMonth();
    // Replaces the archive with an archive reply; false ("Failed to parse daily achieve") when it is none.
    bool readArchive(const std::string& text);

private:
    PackStore() = default;
    static std::unique_ptr<PackStore>& instance();
    friend std::default_delete<PackStore>;
    ~PackStore() = default;

    std::vector<eng::RefPtr<DailyPack>> archive_;
    std::vector<eng::RefPtr<DailyPack>> none_;
};

} // namespace game
