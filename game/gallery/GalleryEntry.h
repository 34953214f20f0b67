#pragma once

namespace eng {
class Node;
}

namespace game {

class User;

// Pushes the built-in gallery (the packaged levels in their sections).
void openBuiltinGallery();

// A "PLAY" button that opens the built-in gallery, for a home tab that has no way into the levels of its
// own yet.
eng::Node* createGalleryButton();

// A grid of `user`'s levels of that size, shown and loading at once (for the player's page).
eng::Node* createUserLevelGallery(User* user, float width, float height);

} // namespace game
