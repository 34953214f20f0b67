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

} // namespace game
