#pragma once

namespace eng {
class Node;
}

namespace game {

class User;

// Pushes the built-in gallery (the packaged levels in their sections).
void openBuiltinGallery();

// The administrator's screen (the official gallery, the review queue, the daily pool); false, with
// nothing shown, outside an administrator build.
// Shows `page` (0 the gallery, 1 the review queue, 2 the daily pool); with `level` above 0, the tools of
// that page's level at that position (from 1) open once the list holds it.
bool openAdminTools(int page = 0, int level = 0);
bool isAdminToolsAvailable();

// A grid of `user`'s levels of that size, shown and loading at once (for the player's page).
eng::Node* createUserLevelGallery(User* user, float width, float height);

} // namespace game
