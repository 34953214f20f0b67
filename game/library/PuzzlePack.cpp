#include "game/library/PuzzlePack.h"

namespace game {

void PuzzlePack::loadIfEmpty() {
    if (isEmpty())
        loadCache();
}

} // namespace game
