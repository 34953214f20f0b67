#include "game/gallery/MineContent.h"

namespace game {

MineContent* MineContent::create() {
    return createWithTitle<MineContent>(74);
}

} // namespace game
