#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace game {

class LevelData;

// Plays one level straight away, without the home screens: the desktop host's `--level` option. A level
// is named by a picture file (the JSON picture form) or by "builtin:N", the packaged level at position N
// (counted from 1) of the packaged list in the order the gallery shows it. Leaving the puzzle quits the
// game through the host. Main thread.
class LevelLauncher {
public:
    // The level, its picture attached for a file (a packaged level loads its picture when played); null,
    // with the reason in `error`, when the name is malformed, the file cannot be read or holds no piece,
    // or N is not a position of the packaged list.
    static LevelData* loadLevel(const std::string& name, std::string& error);

    // The first scene of such a run: the play screen's backdrop, which opens the level's puzzle as soon
    // as it is shown. Loads the cell sheet when it is not loaded yet and makes leaving the puzzle quit.
    static eng::Scene* createScene(LevelData* level);
};

} // namespace game
