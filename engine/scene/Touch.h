#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>

namespace eng {

// One finger (or the mouse) on the screen, in design points. The same object travels from began through
// moved to ended or cancelled.
class Touch : public Ref {
public:
    static Touch* create(int id, Vec2 location, int64_t timestampNanos);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }
    // Monotonic nanoseconds (eng::Clock) of the latest event of this touch.
    int64_t getTimestamp() const { return timestamp_; }
    // Of the touch's first event.
    int64_t getStartTimestamp() const { return startTimestamp_; }

    // The touch moved to `location` at `timestampNanos`; the old location becomes the previous one.
    void moveTo(Vec2 location, int64_t timestampNanos);

private:
    Touch(int id, Vec2 location, int64_t timestampNanos);

    int id_;
    Vec2 location_;
    Vec2 previousLocation_;
    Vec2 startLocation_;
    int64_t timestamp_;
    int64_t startTimestamp_;
};

} // namespace eng
