#include "game/social/FriendContent.h"

namespace game {

FriendContent* FriendContent::create() {
    return createWithTitle<FriendContent>(75);
}

} // namespace game
