#include "game/pethome/FirstTabContent.h"

namespace game {

FirstTabContent* FirstTabContent::create() {
    return createWithTitle<FirstTabContent>(72);
}

} // namespace game
