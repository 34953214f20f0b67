#pragma once

#include "engine/scene/Event.h"
#include "engine/scene/EventListener.h"

#include <functional>

namespace eng {

// Hears keys; on the desktop, Escape arrives as KeyCode::kBack (the hardware back key of a phone). A
// listener that has handled a key stops it with event->stopPropagation().
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::kKeyboard) {}
};

} // namespace eng
