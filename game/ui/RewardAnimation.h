#pragma once

#include "engine/nodes/LayerColor.h"
#include "game/economy/VirtualItem.h"

#include <string>

namespace eng {
class Label;
}

namespace game {

// The celebration of a gain: over the running scene, a dimming layer, a turning light, the item's
// picture with its count ("x5") popping up, and a burst of sparkles; the whole layer goes after 1.6
// seconds. Touches pass through to the screen beneath. Start-up installs show() as the economy's reward
// celebration (installGameWiring).
class RewardAnimation : public eng::LayerColor {
public:
    static constexpr int kZOrder = 1000;
    static constexpr const char* kName = "RewardAnimation";
    static constexpr float kLifetime = 1.6f;

    // Plays the reward sound and puts the animation on the running scene; null without a scene.
    static RewardAnimation* show(VirtualItemType type, int count);

    VirtualItemType getType() const { return type_; }
    int getCount() const { return count_; }
    // "x5".
    const std::string& getCountText() const;

protected:
    RewardAnimation() = default;
    bool init(VirtualItemType type, int count);

private:
    VirtualItemType type_ = kItemCoin;
    int count_ = 0;
    eng::Label* countLabel_ = nullptr;
};

} // namespace game
