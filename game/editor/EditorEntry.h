#pragma once

namespace game {

class DialogBase;
class LevelData;

// Opens the level editor on the player's own levels: the draft of the last unfinished drawing, or an
// empty canvas.
void openEditor();

// The naming dialog that publishes a level drawn in the editor, shown after `delay` seconds; the caller
// may set its dismiss callback. Null when it cannot be built.
DialogBase* showUploadDialog(LevelData* level, float delay);

} // namespace game
