#pragma once

#include <cstdint>
#include <istream>
#include <unordered_map>
#include <unordered_set>

namespace game {

class LevelData;

// Which levels the player has finished, with the best time of each, and which levels were unlocked
// early. Both are kept in memory for instant queries; the unlocked set is stored in `unlock.dat` in the
// writable directory. Single instance, main thread only.
class StateManager {
public:
    static StateManager& getInstance();

    bool isFinished(const LevelData* level) const;
    bool isFinished(int32_t levelId) const;
    int getFinishCount() const { return int(finishTimes_.size()); }
    // Best time in seconds; 0 when the level was never finished.
    float getFinishTime(int32_t levelId) const;
    // Records a best time in memory (whole seconds, above 0), as the loaders and the completion
    // bookkeeping do; a time of 0 or less is ignored.
    void setFinishTime(int32_t levelId, int32_t seconds);

    bool isUnlocked(const LevelData* level) const;
    // Adds the level's id to the unlocked set and saves the set.
    void unlock(const LevelData* level);
    int getUnlockedCount() const { return int(unlocked_.size()); }

    // Reads `unlock.dat` afresh (the set is emptied first); a missing or foreign file leaves it empty,
    // and a truncated one keeps the ids read before the end.
    void loadLocalUserData();
    // Writes `unlock.dat`: magic 0xCAFE0002, the count, the ids, all 32-bit little-endian.
    bool saveLocalUserData() const;
    void readUserDataV1(std::istream& in);
    void readUserDataV2(std::istream& in);

    static constexpr uint32_t kUnlockMagicV1 = 0xCAFE0001;
    static constexpr uint32_t kUnlockMagicV2 = 0xCAFE0002;

private:
    StateManager();

    std::unordered_map<int32_t, int32_t> finishTimes_;
    std::unordered_set<int32_t> unlocked_;
};

} // namespace game
