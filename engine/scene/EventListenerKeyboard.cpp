/*
 * Makes autoreleased keyboard listeners; registering one with the dispatcher keeps it alive.
 */
#include "engine/scene/EventListenerKeyboard.h"

namespace eng {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

} // namespace eng
