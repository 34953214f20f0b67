#pragma once

namespace game {

class TableViewCell;

// The big puzzles as other features reach them.

// The gallery's cell of a big puzzle, its height, and whether a cell is one.
TableViewCell* createBigLevelCell();
bool isBigLevelCell(const TableViewCell* cell);
float getBigLevelCellHeight();
// Shows the big puzzle at `position` (its gallery section) in a cell made by createBigLevelCell; a locked
// cell shows only its lock.
void bindBigLevelCell(TableViewCell* cell, int position, bool locked);
// The lock of a cell made by createBigLevelCell pops off after `delay` seconds and its picture shows.
void showBigLevelCellUnlocking(TableViewCell* cell, float delay);
// Whether the big puzzle at `position` can be played. The first time a packaged puzzle turns out to be
// missing or damaged, the player is told it is left out.
bool isBigPuzzleAvailable(int position);
// The position of the first big puzzle not finished, 7 when all are.
int getFirstBigPuzzleToDo();
// Plays the next slice of the big puzzle at `position` over the running screen (no video asked); false
// when there is no such puzzle.
bool playBigPuzzle(int position);
// Shows the overview of the big puzzle at `position` as the running screen; false when there is none.
bool showBigPuzzleOverview(int position);

} // namespace game
