/*
 * Opens a user's profile page by pushing its scene, and ignores a null user.
 */
#include "game/social/SocialEntry.h"

#include "game/social/UserProfileScene.h"
#include "game/ui/SceneStack.h"

namespace game {

void openUserProfile(User* user) {
    if (user)
        SceneStack::push<UserProfileScene>(kTransitionMoveInL, 0.3f, user);
}

} // namespace game
