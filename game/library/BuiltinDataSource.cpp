/*
 * Loads the packaged level list and works out from the finish states which levels are open, which
 * need a video and which comes next. Sections are not stored: they follow from a level's place in
 * the flat list, as index / 6 and index % 6, so changing the order of the list moves levels
 * between sections. The list has to be loaded before the queries mean anything. After that
 * setFinished remembers which section a finish opened, and that section is reported only while
 * there are new finishes.
 */
#include "game/library/BuiltinDataSource.h"

#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/StateManager.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace game {

BuiltinDataSource* BuiltinDataSource::create() {
    auto* source = new BuiltinDataSource();
    source->autorelease();
    return source;
}

bool BuiltinDataSource::loadCache() {
    std::vector<uint8_t> bytes = nimbo::readZipEntry(kArchive, "index");
    nlohmann::json index = eng::readMsgpack(bytes);
    return readIndex(index);
}

bool BuiltinDataSource::readIndex(const nlohmann::json& index) {
    bool ok = index.is_array();
    if (ok) {
        for (const nlohmann::json& record : index) {
            if (!record.is_object()) {
                // A bad record ends the loop but not the method: the reordering and the
                // notification below still run for the levels already appended.
                ok = false;
                break;
            }
            LevelData* level = LevelData::create();
            level->readJson(record);
            appendQuietly(level);
        }
    }
    if (!ok)
        eng::logError("Failed to parse builtin index");
    // A player who finished level 4 (after a sync, say) but not level 0 sees level 4 first.
    const auto& levels = getLevels();
    if (levels.size() >= 5 && levels[4]->isFinished() && !levels[0]->isFinished()) {
        // The copy holds its own references, so the levels survive clearLevels() until they are
        // appended again.
        std::vector<eng::RefPtr<LevelData>> reordered(levels.begin(), levels.end());
        std::swap(reordered[0], reordered[4]);
        clearLevels();
        for (auto& level : reordered)
            appendQuietly(level.get());
    }
    notifyChanged();
    return ok;
}

LevelData* BuiltinDataSource::getLevel(int section, int position) const {
    // The position needs its own check because a larger one would fall into the next section:
    // section 0 with position 6 gives index 6, which is section 1, position 0.
    if (position < 0 || position >= kSectionSize)
        return nullptr;
    int index = getLevelIndex(section, position);
    return index >= 0 && index < getCount() ? getLevels()[size_t(index)].get() : nullptr;
}

int BuiltinDataSource::getSection(const LevelData* level) const {
    int index = indexOf(level);
    return index < 0 ? -1 : index / kSectionSize;
}

bool BuiltinDataSource::isFinishedAt(int index) const {
    return StateManager::getInstance().isFinished(getLevels()[size_t(index)].get());
}

bool BuiltinDataSource::isSectionFinished(int section) const {
    // The last full section never counts as finished, so the gallery always has a section to unlock.
    if (section < 0 || kSectionSize * section + kSectionSize >= getCount())
        return false;
    // With 18 levels, sections 0 and 1 get this far, while section 2 ends at 18 and is turned away
    // above.
    for (int i = kSectionSize * section; i < kSectionSize * section + kSectionSize; ++i)
        if (!isFinishedAt(i))
            return false;
    return true;
}

bool BuiltinDataSource::isSectionLocked(int section) const {
    for (int s = 1; s < section; ++s)
        if (!isSectionFinished(s))
            return true;
    return false;
}

bool BuiltinDataSource::requireAd(int index) const {
    // Indices 0 to 11 are the first two sections, which are free of videos. The first level that
    // can need one is index 14, at position 2 of section 2, and the next is 17, at position 5.
    if (index <= 11 || index >= getCount())
        return false;
    if (StateManager::getInstance().isUnlocked(getLevels()[size_t(index)].get()))
        return false;
    int position = index % kSectionSize;
    return position == 2 || position == 5;
}

int BuiltinDataSource::getLeftRequired(int section) const {
    if (section >= getSectionCount())
        return 0;
    // Counts over all levels before the section, those of section 0 included, although
    // isSectionLocked does not ask for section 0. With 9 of the first 12 levels finished, section
    // 2 gives 12 - 9 = 3.
    int finished = 0;
    for (int i = 0; i < kSectionSize * section; ++i)
        finished += isFinishedAt(i) ? 1 : 0;
    return kSectionSize * section - finished;
}

std::pair<int, int> BuiltinDataSource::getDefaultIndex() const {
    for (int i = 0; i < getCount(); ++i)
        if (!isFinishedAt(i))
            return {i / kSectionSize, i % kSectionSize};
    // This place lies past the last level: 42 finished levels give {7, 0}, for which getLevel
    // returns null.
    return {getCount() / kSectionSize, getCount() % kSectionSize};
}

std::pair<int, int> BuiltinDataSource::getLastFinishIndex() const {
    if (getNewFinished().empty())
        return {0, 0};
    int index = indexOf(getNewFinished().back().get());
    return index < 0 ? std::pair{0, 0} : std::pair{index / kSectionSize, index % kSectionSize};
}

LevelData* BuiltinDataSource::getNext(const LevelData* level) const {
    const int index = indexOf(level);
    if (index < 0)
        return nullptr;
    const int next = index + 1;
    if (next >= getCount() || next % kSectionSize == 0)
        return nullptr;
    // A next level at position 4 means the finished one was at position 3, which a big puzzle
    // follows in sections 0 to 6. From section 7 on the next level can be offered directly.
    const bool bigPuzzleFollows = next % kSectionSize == 4 && index / kSectionSize < kBigPuzzleCount;
    if (bigPuzzleFollows || isLocked(next) || requireAd(next) || isFinishedAt(next))
        return nullptr;
    return getLevels()[size_t(next)].get();
}

bool BuiltinDataSource::isUnlocking(const LevelData* level) const {
    return hasNewFinished() && getSection(level) == unlockingSection_;
}

int BuiltinDataSource::getUnlockingSection() const {
    return hasNewFinished() ? unlockingSection_ : -1;
}

void BuiltinDataSource::setFinished(LevelData* level, bool isFirst) {
    LevelDataSource::setFinished(level, isFirst);
    // Cleared on every finish, so repeating an old level also ends an earlier unlock.
    unlockingSection_ = -1;
    if (!isFirst)
        return;
    int section = getSection(level);
    if (section < 0 || !isSectionFinished(section))
        return;
    // Takes the first unfinished section after the one just completed, passing over those done
    // earlier: if section 2 is completed now and 3 was already, the result is 4.
    for (int s = section; s < getSectionCount(); ++s) {
        if (!isSectionFinished(s)) {
            unlockingSection_ = s;
            return;
        }
    }
}

} // namespace game
