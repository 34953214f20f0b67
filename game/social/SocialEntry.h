#pragma once

namespace game {

class User;

// Pushes another player's page: their levels and the follow button.
void openUserProfile(User* user);

} // namespace game
