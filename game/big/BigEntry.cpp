/*
 * Gives other features access to the big puzzles by position, without exposing the cell, level or
 * scene classes behind them. Each call looks the level up in BigLevelStore, and a null level means
 * the puzzle cannot be used. Gallery cells travel as plain TableViewCell pointers and are cast
 * back here, so a cell of another kind is ignored.
 */
#include "game/big/BigEntry.h"

#include "game/base/StringTable.h"
#include "game/big/BigGameScene.h"
#include "game/big/BigLevelCell.h"
#include "game/big/BigPreviewScene.h"
#include "game/library/BigLevelStore.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"

#include "engine/scene/Director.h"

namespace game {
namespace {

constexpr int kLeftOutText = 660; // "A big puzzle could not be loaded and is left out"

} // namespace

TableViewCell* createBigLevelCell() {
    return BigLevelCell::create();
}

bool isBigLevelCell(const TableViewCell* cell) {
    return dynamic_cast<const BigLevelCell*>(cell) != nullptr;
}

float getBigLevelCellHeight() {
    return BigLevelCell::kHeight;
}

void bindBigLevelCell(TableViewCell* cell, int position, bool locked) {
    if (auto* big = dynamic_cast<BigLevelCell*>(cell))
        big->bindData(BigLevelStore::shared().at(position), locked);
}

void showBigLevelCellUnlocking(TableViewCell* cell, float delay) {
    if (auto* big = dynamic_cast<BigLevelCell*>(cell))
        big->showUnlockAnimation(delay);
}

bool isBigPuzzleAvailable(int position) {
    // Shared by all positions, so the message appears at most once per run, however many puzzles
    // are missing.
    static bool told = false;
    if (position < 0 || position >= BigLevelStore::kCount)
        return false;
    if (BigLevelStore::shared().at(position))
        return true;
    if (!told) {
        told = true;
        Toast::show(L_STR(kLeftOutText));
    }
    return false;
}

int getFirstBigPuzzleToDo() {
    // Puzzles that failed to load are passed over. If position 0 is finished and 1 is missing, an
    // unfinished puzzle at 2 is the answer.
    for (int position = 0; position < BigLevelStore::kCount; ++position)
        if (BigLevel* level = BigLevelStore::shared().at(position); level && !level->isFinished())
            return position;
    return BigLevelStore::kCount;
}

bool playBigPuzzle(int position) {
    BigLevel* level = BigLevelStore::shared().at(position);
    if (!level)
        return false;
    // A slice index of -1 lets BigGameScene::create take the level's next slice.
    BigGameScene::push(level, -1);
    return true;
}

bool showBigPuzzleOverview(int position) {
    BigLevel* level = BigLevelStore::shared().at(position);
    if (!level)
        return false;
    BigPreviewScene* overview = BigPreviewScene::create(level);
    if (!overview)
        return false;
    // The overview takes the running scene's place, whereas playBigPuzzle pushes its scene on top.
    SceneStack::replaceRunning(overview);
    return true;
}

} // namespace game
