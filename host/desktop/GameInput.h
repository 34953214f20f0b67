#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Event.h"

#include <string>

namespace desktop {

// Input handed to the game, from the window or from a replay, by name: touches (a single touch, in
// design points), the back key and undo and redo reach the director's event dispatcher, typed text and edit
// keys the focused text field.
class GameInput {
public:
    // `phase` is "began", "moved", "ended" or "cancelled"; false for another name.
    static bool touch(const std::string& phase, eng::Vec2 point);
    static void back();
    // A key pressed and released: "undo", "redo" or one of the puzzle's keys ("enter", "space", "left",
    // "right", "up", "down", "tab", "backspace", "h", "p"); false for another name.
    static bool key(const std::string& key);
    // The name `key` takes for key(); empty for a key the game is not handed by name.
    static std::string keyName(eng::KeyCode key);
    static bool isKeyName(const std::string& name);
    // A file dropped on the window, by its path.
    static void fileDropped(const std::string& path);
    static void text(const std::string& utf8);
    static void editing(const std::string& utf8);
    // `key` is "backspace", "delete", "left", "right", "home", "end", "return" or "escape"; false for
    // another name.
    static bool textKey(const std::string& key);

    // The running scene's class name ("game::HomeScene"); empty without one.
    static std::string runningSceneName();
};

} // namespace desktop
