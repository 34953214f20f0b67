#pragma once

#include "game/library/LevelDataSource.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace game {

// The packaged levels, read from the archive "builtin.dat" and grouped in consecutive sections of six.
// Sections 0 and 1 are always open; a later section opens when every section from 1 up to the one
// before it is finished. Levels at positions 2 and 5 from the third section on need a rewarded video
// unless unlocked.
class BuiltinDataSource : public LevelDataSource {
public:
    static constexpr int kSectionSize = 6;
    static constexpr const char* kArchive = "builtin.dat";
    // The packaged big puzzles: one after position 3 of each of the first seven sections.
    static constexpr int kBigPuzzleCount = 7;

    static BuiltinDataSource* create();

    // Reads the archive's "index" entry (a MessagePack array of level records) through the host and
    // appends the levels in order. A level 4 that is finished while level 0 is not comes first. False,
    // with "Failed to parse builtin index" in the log, when the index is missing or malformed; the levels
    // read before the fault stay.
    bool loadCache() override;
    // The same from an index already decoded.
    bool readIndex(const nlohmann::json& index);

    int getSectionCount() const { return getCount() / kSectionSize; }
    int getLevelCount(int) const { return kSectionSize; }
    int getLevelIndex(int section, int position) const { return kSectionSize * section + position; }
    LevelData* getLevel(int section, int position) const;
    int getSection(const LevelData* level) const;

    bool isSectionFinished(int section) const;
    bool isSectionLocked(int section) const;
    bool isLocked(int index) const { return isSectionLocked(index / kSectionSize); }
    bool requireAd(int index) const;
    int getRequireCount(int section) const { return kSectionSize * section; }
    int getLeftRequired(int section) const;
    // Section and position of the first level not finished; past the end when all are.
    std::pair<int, int> getDefaultIndex() const;
    // Section and position of the latest newly finished level; (0, 0) when there is none.
    std::pair<int, int> getLastFinishIndex() const;

    // The level to offer after finishing `level`: the next one of its section, unless that is the end of
    // the section, the place of a big puzzle, locked, behind a video or already finished.
    LevelData* getNext(const LevelData* level) const;

    bool isUnlocking(const LevelData* level) const;
    int getUnlockingSection() const;

    void setFinished(LevelData* level, bool isFirst) override;

private:
    BuiltinDataSource() : LevelDataSource(LevelDataSourceType::Builtin) {}
    bool isFinishedAt(int index) const;

    int unlockingSection_ = -1;
};

} // namespace game
