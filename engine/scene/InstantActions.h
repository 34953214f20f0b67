#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

#include <functional>

namespace eng {

// Actions that happen at once, the first frame they run (or the moment a sequence reaches them).

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    void update(float progress) override;

private:
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}

    std::function<void()> function_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float progress) override;

private:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float progress) override;

private:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float progress) override;

private:
    ToggleVisibility() = default;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(Vec2 position);
    void update(float progress) override;

private:
    explicit Place(Vec2 position) : position_(position) {}

    Vec2 position_;
};

// Takes the target out of its parent, by default with cleanup (which ends every action of the target,
// this one and the sequence holding it included).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float progress) override;

private:
    explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}

    bool cleanup_;
};

} // namespace eng
