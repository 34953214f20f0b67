#pragma once

#include "engine/nodes/Sprite.h"

#include <cstdint>

namespace game {

// One worn outfit item on the dog: a sprite of the item's picture for the dog's animation, following the
// dog's bob frame by frame. Placed at (25, 31) in the dog's own coordinates (the frame's centre), at the
// item's z-order.
class DecorSprite : public eng::Sprite {
public:
    static constexpr float kBaseX = 25.f;
    static constexpr float kBaseY = 31.f;

    // Null when the item has no pictures.
    static DecorSprite* create(uint32_t id);

    uint32_t getItemId() const { return id_; }
    // Shows the item for frame `frame` of the dog's animation `anim`: the idle picture for 0 and 1, the push
    // picture for 4, the lay picture for 3, hidden for every other animation.
    void setAnimationFrame(int anim, int frame);

private:
    DecorSprite() = default;
    bool initWithItem(uint32_t id);

    uint32_t id_ = 0;
    int lastAnim_ = -1;
};

} // namespace game
