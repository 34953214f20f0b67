/*
 * Keeps a touch's starting, previous and current places, all equal at creation, so that its delta
 * is zero until moveTo shifts the current place into the previous one.
 */
#include "engine/scene/Touch.h"

namespace eng {

Touch* Touch::create(int id, Vec2 location, int64_t timestampNanos) {
    auto* touch = new Touch(id, location, timestampNanos);
    touch->autorelease();
    return touch;
}

Touch::Touch(int id, Vec2 location, int64_t timestampNanos)
    : id_(id), location_(location), previousLocation_(location), startLocation_(location),
      timestamp_(timestampNanos), startTimestamp_(timestampNanos) {}

void Touch::moveTo(Vec2 location, int64_t timestampNanos) {
    previousLocation_ = location_;
    location_ = location;
    timestamp_ = timestampNanos;
}

} // namespace eng
