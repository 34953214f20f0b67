/*
 * Carries out actions whose whole effect is a single update, whatever progress is passed in. Apart
 * from CallFunc, which just runs its function, they change target_ and do nothing without one. The
 * create functions return autoreleased actions, so whoever runs one later must hold a reference.
 */
#include "engine/scene/InstantActions.h"

#include "engine/scene/Node.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an empty one counts as doing nothing.
    if (function_)
        function_();
}

Show* Show::create() {
    auto* action = new Show();
    action->autorelease();
    return action;
}

void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}

Hide* Hide::create() {
    auto* action = new Hide();
    action->autorelease();
    return action;
}

void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    auto* action = new ToggleVisibility();
    action->autorelease();
    return action;
}

void ToggleVisibility::update(float) {
    // Unlike Show and Hide, a second update would undo the first.
    if (target_)
        target_->setVisible(!target_->isVisible());
}

Place* Place::create(Vec2 position) {
    auto* action = new Place(position);
    action->autorelease();
    return action;
}

void Place::update(float) {
    if (target_)
        target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf(cleanup);
    action->autorelease();
    return action;
}

void RemoveSelf::update(float) {
    // Cleanup can end this very action, so no member is used after the call.
    if (target_)
        target_->removeFromParentAndCleanup(cleanup_);
}

} // namespace eng
