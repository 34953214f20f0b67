#pragma once

namespace game {

// Opens the level editor on the player's own levels: the draft of the last unfinished drawing, or an
// empty canvas.
void openEditor();

} // namespace game
