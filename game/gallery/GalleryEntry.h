#pragma once

namespace eng {
class Node;
}

namespace game {

// Pushes the built-in gallery (the packaged levels in their sections).
void openBuiltinGallery();

// A "PLAY" button that opens the built-in gallery, for a home tab that has no way into the levels of its
// own yet.
eng::Node* createGalleryButton();

} // namespace game
