#pragma once

#include "game/library/DailyPack.h"

#include "engine/base/RefPtr.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace game {

// The daily archive: one DailyPack per month, newest first, as the server lists them
// ("levels/daily/archives") and as cached in "dailya.json": {"archives": [{"month": "%Y-%m", "count"}]}.
// Single instance, main thread.
class PackStore {
public:
    static constexpr const char* kArchiveFile = "dailya.json";
    // MessagePack {"unlock": [id, ...], "rewarded": [id, ...]}: unlocked packs (kept as read) and the
    // months whose reward was collected.
    static constexpr const char* kStatusFile = "pack_status";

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

    using PacksCallback = std::function<void(const std::vector<eng::RefPtr<DailyPack>>& packs)>;
    // Refreshes the daily archive (catalog 1; other catalogs have nothing to refresh) from
    // "levels/daily/archives". An archive still empty takes the reply; the cache file takes every reply
    // that reads as an archive. When the newest month then needs a download it is downloaded, and the
    // picture of its latest level loaded, so that today's puzzle is ready. The callback gets the archive
    // afterwards, success or not; without one, "Got %d packs" is logged.
    void loadPacks(int catalog, PacksCallback callback = nullptr);

    // Whether the month's reward was collected; a month of no known date (id 0) never was.
    bool isRewardCollected(const PuzzlePack* pack) const;
    // Adds the month to the collected ones and saves the status file; nothing for one already there.
    void setRewardCollected(const PuzzlePack* pack);
    const std::set<int32_t>& getRewarded() const { return rewarded_; }

private:
    PackStore();
    void loadPackStatus();
    void savePackStatus() const;
    static std::unique_ptr<PackStore>& instance();
    void onArchiveReply(const std::string& body);
    static void prepareToday(DailyPack* month);
    friend std::default_delete<PackStore>;
    ~PackStore() = default;

    std::vector<eng::RefPtr<DailyPack>> archive_;
    std::vector<eng::RefPtr<DailyPack>> none_;
    std::set<int32_t> unlocked_;
    std::set<int32_t> rewarded_;
};

} // namespace game
