#include "game/gallery/HotContent.h"

namespace game {

HotContent* HotContent::create() {
    return createWithTitle<HotContent>(73);
}

} // namespace game
