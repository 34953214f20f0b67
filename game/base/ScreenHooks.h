#pragma once

#include <functional>
#include <string>

namespace game {

// What the data classes ask of the screen without knowing it: the blocking "please wait" overlay while
// a request they started runs, a short message, and news held back while a scene transition runs. The
// UI kit's handlers are installed at start-up (installGameWiring); until then the overlay and the
// message do nothing and news is told at once. Main thread.
class ScreenHooks {
public:
    struct Handlers {
        std::function<void()> showWaiting;
        std::function<void()> dismissWaiting;
        std::function<void(const std::string& text)> toast;
        // Runs `action` now, or, while a transition brings a scene in, on that scene's timer `key` once
        // it has settled.
        std::function<void(std::function<void()> action, const std::string& key)> afterTransition;
    };

    // Returns the handlers it replaces.
    static Handlers install(Handlers handlers);

    static void showWaiting();
    static void dismissWaiting();
    static void toast(const std::string& text);
    static void afterTransition(std::function<void()> action, const std::string& key);

private:
    static Handlers& handlers();
};

} // namespace game
