#pragma once

#include <string>

namespace eng {
class LayerColor;
class Node;
} // namespace eng

namespace game {

class LevelData;

// The play feature as other features reach it.

// Plays the level: at once when its picture is attached, otherwise once it has loaded (with the waiting
// overlay for a level that is not packaged). A level that fails to load is not opened.
void openLevel(LevelData* level);

// The result screen's full-screen gradient for a level at `index` in its list; other full-screen story
// screens use it as their backdrop too.
eng::LayerColor* createGameOverBg(int index);

// Shows a finished level large and animated over the running scene, with the level's actions and a
// replay button.
void showPreview(LevelData* level);

// Opens the comments of the level over the running scene.
void showComments(LevelData* level);

// The finished picture of the level being played, in its dialog.
void showReveal(LevelData* level);
// The same dialog around another finished picture (at most 444 points square) and its name.
void showRevealPicture(eng::Node* picture, const std::string& name);

// Bricks flying from the middle of the screen to `badge` (or the pet badge's corner when null) after
// `delay` seconds, on `parent` at z-order `z`: a solved puzzle's reward.
void flyRewardBricks(eng::Node* parent, eng::Node* badge, float delay, int z);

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
// The same picture as a drawing of the editor in its trial play, solved: the result screen's draft menu,
// whose naming dialog opens by itself a moment later, or at once when `naming`.
bool openDraftLevel(int position, bool naming);

} // namespace game
