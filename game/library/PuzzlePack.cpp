/*
 * Answers questions about a pack's progress, each after trying the cache file if the list is
 * empty.
 */
#include "game/library/PuzzlePack.h"

namespace game {

void PuzzlePack::loadIfEmpty() {
    if (isEmpty())
        loadCache();
}

int PuzzlePack::getFinishCount() {
    loadIfEmpty();
    // The qualified name reaches the base class's count; without it this method would call itself.
    return LevelDataSource::getFinishCount();
}

bool PuzzlePack::isFinished() {
    loadIfEmpty();
    return !isEmpty() && getFinishCount() == getCount();
}

int PuzzlePack::getProgress() {
    loadIfEmpty();
    // Two of three finished gives 200 / 3 = 66.
    return isEmpty() ? 0 : getFinishCount() * 100 / getCount();
}

LevelData* PuzzlePack::getFirst() {
    loadIfEmpty();
    for (const auto& level : getLevels())
        if (!level->isFinished())
            return level.get();
    return isEmpty() ? nullptr : getLevels().front().get();
}

} // namespace game
