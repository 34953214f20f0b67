#pragma once

#include "game/online/User.h"

#include "engine/base/RefPtr.h"

#include <cstdint>
#include <unordered_map>

namespace game {

// Process-wide map from user id to profile, so that all holders share one `User` per player. Created on
// first use and never emptied; holds one reference to each profile. Main thread only.
class UserCache {
public:
    static UserCache& sharedCache();

    User* get(uint32_t id) const;
    // Stores `user` unless its id is present already; returns the stored profile.
    User* put(User* user);

private:
    std::unordered_map<uint32_t, eng::RefPtr<User>> users_;
};

} // namespace game
