#pragma once

#include "engine/nodes/Sprite.h"

namespace game {

// The bouncing arrow that points the player at something: it stands beside a node, turned towards it,
// and moves 20 points towards it every 0.4 s before jumping back, forever.
class TipsArrow : public eng::Sprite {
public:
    // Which side of the node the arrow stands on.
    enum kDir { kLeft = 0, kRight = 1, kAbove = 2, kBelow = 3 };

    static constexpr float kGap = 60.f;
    static constexpr float kTabBarExtraGap = 10.f;
    // The name a tab bar gives itself: its items sit low in the bar, so an arrow pointing at one keeps
    // kTabBarExtraGap further away, clear of the bar's top edge.
    static constexpr const char* kTabBarName = "tab-bar";
    static constexpr float kBounceDistance = 20.f;
    static constexpr float kBounceSeconds = 0.4f;

    // Null when the art is missing.
    static TipsArrow* create();

    // Points at `node` from side `dir`: the arrow stops what it did, shows, and bounces beside the node's
    // position (taken in world coordinates, so the arrow may live on another layer than the node).
    void showAt(eng::Node* node, kDir dir);

protected:
    TipsArrow() = default;
};

} // namespace game
