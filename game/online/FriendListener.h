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
    // The fans screen acknowledged the new fans (badges counting them go).
    virtual void onNewFansSeen() {}
};

} // namespace game
