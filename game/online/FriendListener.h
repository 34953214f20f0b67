#pragma once

#include "game/online/User.h"

#include "engine/base/RefPtr.h"

#include <vector>

namespace game {

// Hears the friend manager's lists change.
class FriendListener {
public:
    virtual ~FriendListener() = default;
    virtual void onFriendsChanged() {}
    virtual void onFansChanged() {}
    virtual void onNewRecommendation(const std::vector<eng::RefPtr<User>>&) {}
};

} // namespace game
