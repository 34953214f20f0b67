/*
 * Keeps one replaceable function in a static slot; install fills it and open calls it for a
 * non-null level.
 */
#include "game/ui/LevelOpener.h"

namespace game {

LevelOpener::Opener& LevelOpener::opener() {
    static Opener* installed = new Opener(); // never destroyed
    return *installed;
}

void LevelOpener::install(Opener opener_) {
    opener() = std::move(opener_);
}

void LevelOpener::open(LevelData* level) {
    if (level && opener())
        opener()(level);
}

} // namespace game
