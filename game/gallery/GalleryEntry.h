#pragma once

namespace eng {
class Node;
}

namespace game {

class User;

// Pushes the built-in gallery (the packaged levels in their sections).
void openBuiltinGallery();

// A grid of `user`'s levels of that size, shown and loading at once (for the player's page).
eng::Node* createUserLevelGallery(User* user, float width, float height);

} // namespace game
