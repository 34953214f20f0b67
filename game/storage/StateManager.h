#pragma once

#include <cstdint>
#include <istream>
#include <memory>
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

    // Writes the level's row (and its author's, when it has one) with the time now.
    void saveFinished(const LevelData* level, int bestTime);
    // A row from the server, unless the device has one for that level already.
    void saveFinished(int levelId, int finishAt, int bestTime, int worldTime);
    // Empties the map and the database's `finished` table.
    void clearFinishTimes();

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

    std::unordered_map<int32_t, int32_t> finishTimes_;
    std::unordered_set<int32_t> unlocked_;
};

} // namespace game
