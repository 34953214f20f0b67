#pragma once

#include "game/ui/TitledTabContent.h"

namespace game {

// The player's own levels: the gallery of drafts and published levels comes with the home tabs' galleries.
// Until then the tab shows its title.
class MineContent : public TitledTabContent {
public:
    static MineContent* create();
};

} // namespace game
