#pragma once

#include <string>

namespace eng {
class Node;
}

namespace game {

// A short message at the lower quarter of the screen: white text on a dark rounded box that fades in
// over 0.2 s, stays 1 s, fades out over 0.2 s and removes itself. A new toast replaces one still showing.
class Toast {
public:
    static constexpr int kZOrder = 1000;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kStaySeconds = 1.f;
    static constexpr float kMaxTextWidth = 400.f;
    // The toast's node name on the scene.
    static constexpr const char* kName = "toast";

    // Shows `text` on the current scene, in place of a toast still showing there, and returns the
    // toast's node; nothing (null) when the background art is missing or there is no scene.
    static eng::Node* show(const std::string& text);
};

} // namespace game
