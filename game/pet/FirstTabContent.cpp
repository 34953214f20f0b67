/*
 * Creates the tab content through the createWithTitle helper, passing it 72.
 */
#include "game/pet/FirstTabContent.h"

namespace game {

FirstTabContent* FirstTabContent::create() {
    return createWithTitle<FirstTabContent>(72);
}

} // namespace game
