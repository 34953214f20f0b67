#pragma once

#include <functional>

namespace game {

class LevelData;

// How the lists open a level's puzzle without knowing the puzzle screen: start-up installs the play
// screen's opening (installGameWiring). Without one, opening does nothing. Main thread.
class LevelOpener {
public:
    using Opener = std::function<void(LevelData* level)>;
    static void install(Opener opener);
    static void open(LevelData* level);

private:
    static Opener& opener();
};

} // namespace game
