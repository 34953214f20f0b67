#pragma once

namespace game {

class LevelData;

// The play feature as other features reach it.

// Plays the level: at once when its picture is attached, otherwise once it has loaded (with the waiting
// overlay for a level that is not packaged). A level that fails to load is not opened.
void openLevel(LevelData* level);

// Shows a finished level large and animated over the running scene, with the level's actions and a
// replay button.
void showPreview(LevelData* level);

// Opens the comments of the level over the running scene.
void showComments(LevelData* level);

// The finished picture of the level being played, in its dialog.
void showReveal(LevelData* level);

// When a puzzle was left unfinished by closing the game, asks whether to go on with it: yes opens it with
// its pieces and time, no forgets it. True when the question was shown.
bool offerResume();

// For the screen directory. What opens once the packaged level at `position` (counted from 1) has its
// picture: its puzzle screen as the running scene, solved at once when `solved` (the result screen), then
// `then` (when set) with the level. False when there is no such level.
bool openPackagedLevel(int position, bool solved, void (*then)(LevelData*) = nullptr);
// The same picture as a level of the recent list by another player (a sample author): its puzzle screen,
// solved at once when `solved` (the result screen of players' levels).
bool openPlayerLevel(int position, bool solved);

} // namespace game
