#pragma once

#include "game/online/FriendListener.h"
#include "game/ui/SubTabView.h"

namespace game {

// The friends tab: "FOLLOWING" (the people the player follows) and "FANS" (the player's followers). Each
// title carries a red dot while its page has something new: levels of followed players not yet seen, or
// fans not yet acknowledged.
class FriendContent : public SubTabView, public FriendListener {
public:
    static FriendContent* create();
    ~FriendContent() override;

    void onFriendsChanged() override { updateRedPoints(); }
    void onFansChanged() override { updateRedPoints(); }
    void onNewFansSeen() override { updateRedPoints(); }
    void updateRedPoints();

protected:
    FriendContent() = default;
    eng::Node* createContent(int index) override;
};

} // namespace game
