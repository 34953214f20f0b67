/*
 * Finds and stores shared profiles by id; the first one stored under an id stays, so callers must
 * go on with the pointer put returns.
 */
#include "game/online/UserCache.h"

namespace game {

UserCache& UserCache::sharedCache() {
    static UserCache* cache = new UserCache(); // never destroyed: profiles outlive every holder
    return *cache;
}

User* UserCache::get(uint32_t id) const {
    auto it = users_.find(id);
    return it == users_.end() ? nullptr : it->second.get();
}

User* UserCache::put(User* user) {
    if (!user)
        return nullptr;
    auto [it, added] = users_.try_emplace(user->id, user);
    return it->second.get();
}

} // namespace game
