#pragma once

namespace game {

// Told when the player's hint count changes.
class HintListener {
public:
    virtual ~HintListener() = default;
    virtual void onHintChanged() = 0;
};

} // namespace game
