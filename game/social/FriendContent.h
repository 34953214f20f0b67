#pragma once

#include "game/ui/TitledTabContent.h"

namespace game {

// The friends tab: followed players, fans and messages come with the social screens. Until then the tab shows
// its title.
class FriendContent : public TitledTabContent {
public:
    static FriendContent* create();
};

} // namespace game
