#pragma once

namespace eng {
class Node;
}

namespace game {

// The iris that opens full-screen overlays (the kitchen, the bus station and the like): a black circle
// closes over what is on screen, then opens again on the overlay. Each half takes kIrisSeconds. While the
// iris runs, touches do not reach the screen it closes over.
constexpr float kIrisSeconds = 0.25f;
constexpr int kFocusOverlayZOrder = 1000;

// Closes the iris over `parent`'s screen, then reveals `overlay` through it; the overlay ends on `parent`
// at z-order 1000. Nothing happens without a parent, an overlay or the mask's art.
void focusIn(eng::Node* parent, eng::Node* overlay);
// Closes the iris over `overlay`, removes it and opens again on what lies beneath.
void focusOut(eng::Node* overlay);

} // namespace game
