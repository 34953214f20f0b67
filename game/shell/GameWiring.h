#pragma once

namespace game {

// Connects the data classes to the screens and data classes above them: the hooks through which an
// account change reaches the level lists, a completed video the puzzle on screen, a request its
// "please wait" overlay. The game's start-up calls it first (AppDelegate); so does every host path that
// opens a screen without it. Calling it again installs the same hooks again.
void installGameWiring();

} // namespace game
