/*
 * Makes autoreleased touch listeners and tells whether one holds a claim on a touch, compared by
 * address rather than by touch id.
 */
#include "engine/scene/EventListenerTouchOneByOne.h"

#include <algorithm>

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(claimedTouches_.begin(), claimedTouches_.end(), touch) != claimedTouches_.end();
}

} // namespace eng
