#pragma once

#include "engine/scene/EventListener.h"

#include <functional>
#include <vector>

namespace eng {

class Event;
class Touch;

// Hears single touches. onTouchBegan returns true to claim the touch: only a claiming listener hears
// the touch's moves, end and cancellation. A claiming listener that swallows touches keeps the touch
// from every listener behind it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    bool hasClaimed(const Touch* touch) const;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::kTouchOneByOne) {}

    bool swallowTouches_ = false;
    std::vector<const Touch*> claimedTouches_;
};

} // namespace eng
