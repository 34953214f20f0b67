#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

#include <functional>

namespace game {

// Five bricks flying from the solved picture to the pet badge, one after another. The badge is the node
// given (the pet badge of the screen), or else a pet badge of its own that this node places in the
// top-right corner, where the pet badge stands on the play screens. Bricks that complete the dog's level
// open the bus stop (1.36 s after the flight starts) and this node leaves.
class BrickAnimation : public eng::Node {
public:
    static constexpr int kBricks = 5;
    static constexpr float kStep = 0.17f;
    static constexpr float kLevelUpCheck = 1.36f;
    static constexpr float kSlotWidth = 180.f;
    static constexpr float kSlotHeight = 90.f;

    // What a brick reaching the badge gives the pet: `home` tells whether the pet was at home when the
    // flight began (an experience point; while it is away, time off its trip). Installed at start-up
    // (installGameWiring); without it the bricks only fly.
    using ArrivalHandler = std::function<void(eng::Node* badge, bool home)>;
    static void setArrivalHandler(ArrivalHandler handler);

    static BrickAnimation* create(eng::Node* badge = nullptr);

    // Starts the flight after `delay` seconds.
    void startDelayed(float delay);

    eng::Node* getBadge() const { return badge_.get(); }
    eng::Vec2 getStartPoint() const;
    eng::Vec2 getEndPoint() const;
    int getArrivedCount() const { return arrived_; }

protected:
    BrickAnimation() = default;
    bool init(eng::Node* badge);

private:
    eng::RefPtr<eng::Node> badge_;
    bool home_ = true;
    int arrived_ = 0;
};

} // namespace game
