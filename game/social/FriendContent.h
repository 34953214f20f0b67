#pragma once

#include "game/ui/SubTabView.h"

namespace game {

// The friends tab: "FOLLOWING" (the people the player follows) and "FANS" (the player's followers).
class FriendContent : public SubTabView {
public:
    static FriendContent* create();

protected:
    FriendContent() = default;
    eng::Node* createContent(int index) override;
};

} // namespace game
