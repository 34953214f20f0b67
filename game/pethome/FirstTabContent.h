#pragma once

#include "game/ui/TitledTabContent.h"

namespace game {

// The pet home tab: the dog's home and its care screens come with the pet home. Until then the tab shows its
// title.
class FirstTabContent : public TitledTabContent {
public:
    static FirstTabContent* create();
};

} // namespace game
