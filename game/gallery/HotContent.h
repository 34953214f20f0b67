#pragma once

#include "game/ui/TitledTabContent.h"

namespace game {

// The popular tab: the galleries of popular levels come with the home tabs' galleries. Until then the tab
// shows its title.
class HotContent : public TitledTabContent {
public:
    static HotContent* create();
};

} // namespace game
