/*
 * Passes requests to the screen through one process-wide set of handlers that callers can swap at
 * run time. Overlay and message requests vanish when their handler is empty, whereas a held-back
 * action runs at once so that the news is not lost.
 */
#include "game/base/ScreenHooks.h"

#include <utility>

namespace game {

ScreenHooks::Handlers& ScreenHooks::handlers() {
    static Handlers installed;
    return installed;
}

ScreenHooks::Handlers ScreenHooks::install(Handlers handlers) {
    Handlers previous = std::move(ScreenHooks::handlers());
    ScreenHooks::handlers() = std::move(handlers);
    return previous;
}

void ScreenHooks::showWaiting() {
    if (handlers().showWaiting)
        handlers().showWaiting();
}

void ScreenHooks::dismissWaiting() {
    if (handlers().dismissWaiting)
        handlers().dismissWaiting();
}

void ScreenHooks::toast(const std::string& text) {
    if (handlers().toast)
        handlers().toast(text);
}

void ScreenHooks::afterTransition(std::function<void()> action, const std::string& key) {
    if (handlers().afterTransition)
        handlers().afterTransition(std::move(action), key);
    else if (action)
        action();
}

} // namespace game
