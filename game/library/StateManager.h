#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace game {

class LevelData;

// Which levels the player has finished, with the best time of each, and which levels were unlocked
// early. Both are kept in memory for instant queries. Finished levels live in the local database
// (`finished`, with their authors in `users`), unlocked ones in `unlock.dat` in the writable directory.
// Single instance, created on first use and kept for the whole process; main thread only.
//
// `unlock.dat`: 32-bit little-endian words: the magic 0xCAFE0002 (0xCAFE0001, an earlier version, reads
// the same), the count, then that many level ids. It is rewritten whole, atomically, on the background
// task pool from a copy of the set taken on the main thread.
class StateManager {
public:
    static StateManager& getInstance();
    // Forgets the instance; the next getInstance() loads the database and `unlock.dat` again (tests that
    // change the writable directory use it).
    static void unload();

    bool isFinished(const LevelData* level) const;
    bool isFinished(int32_t levelId) const;
    int getFinishCount() const { return int(finishTimes_.size()); }
    // Best time in seconds; 0 when the level was never finished.
    float getFinishTime(int32_t levelId) const;
    // Records a best time in memory only (whole seconds, above 0); a time of 0 or less is ignored.
    void setFinishTime(int32_t levelId, int32_t seconds);

    // A completion of the level in `seconds`, cut to whole seconds; under a second is ignored. A better
    // time (the first, or strictly smaller) is kept and written to the database, and the level's source
    // is told in every case. With `upload`, a better time is posted to the server, and so is every time
    // of a level opened from a help request, so that the friend who asked hears of it; the reply's "avg",
    // when above 0, becomes the level's world time.
    void setFinished(LevelData* level, float seconds, bool upload);
    // Writes the level's row (and its author's, when it has one) with the time now.
    void saveFinished(const LevelData* level, int bestTime);
    // A row from the server, unless the device has one for that level already.
    void saveFinished(int levelId, int finishAt, int bestTime, int worldTime);
    // Empties the map and the database's `finished` table.
    void clearFinishTimes();

    // Sends every finish time to the server in one request (nothing when there is none).
    void uploadFinishTimes();
    // Asks the server for the finish times changed since the secure setting "lastUpdate" (all of them
    // when it is 0). Each listed level gets a database row unless it has one, and the server's time in
    // memory; a non-empty list moves "lastUpdate" to its first (newest) entry and redraws open lists.
    // A failed request changes nothing.
    void syncFinishTimes();

    bool isUnlocked(const LevelData* level) const;
    // Adds the level's id to the unlocked set and saves the set (even when it was there already).
    void unlock(const LevelData* level);
    int getUnlockedCount() const { return int(unlocked_.size()); }

    // Reads the finish times afresh from the database (the map is emptied first).
    void loadFinishTime();
    // Reads `unlock.dat` afresh (the set is emptied first); a missing or foreign file leaves it empty,
    // and a truncated one keeps the ids read before the end.
    void loadLocalUserData();
    // Writes `unlock.dat` from a copy of the set on the background task pool.
    void saveLocalUserData() const;
    // The count and the ids after the magic; both versions have the same layout.
    void readUserDataV1(std::istream& in);
    void readUserDataV2(std::istream& in);

    static constexpr const char* kUnlockFile = "unlock.dat";
    static constexpr uint32_t kUnlockMagicV1 = 0xCAFE0001;
    static constexpr uint32_t kUnlockMagicV2 = 0xCAFE0002;

private:
    StateManager();
    friend std::default_delete<StateManager>;
    ~StateManager() = default;
    static std::unique_ptr<StateManager>& instance();

    void postFinishTime(LevelData* level, int32_t seconds);
    void applySyncReply(const std::string& body);

    std::unordered_map<int32_t, int32_t> finishTimes_;
    std::unordered_set<int32_t> unlocked_;
};

} // namespace game
