#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

// The screens a run can start on by name (the desktop host's --open SCREEN). Each screen is one row of
// the table in ScreenDirectory.cpp: its name, a line for --help, and how to open it the way the player
// reaches it. A row without an opener names a screen that is not built yet. A name ending in ":N" takes
// a whole number ("big:N" is "big:3").
class ScreenDirectory {
public:
    // Opens the screen as the running scene; `number` is the N of a ":N" name (0 otherwise). Returns
    // false and fills `error` when the screen cannot be opened (a number out of range).
    using Opener = bool (*)(int number, std::string& error);

    struct Screen {
        const char* name;        // "home", or "big:N" for a screen that takes a number
        const char* description; // one line for --help
        Opener open;             // null: not built yet
    };

    // A screen asked for by name.
    struct Request {
        const Screen* screen = nullptr;
        int number = 0;
    };

    // Every row, in the table's order.
    static const std::vector<Screen>& screens();

    // The row `name` asks for. Nothing, with `error` saying why and listing the names that open, when
    // the name is unknown, lacks its number, or names a screen that is not built yet.
    static std::optional<Request> find(const std::string& name, std::string& error);

    // The game's start-up without the splash (wiring, design resolution, sound effects, every shared
    // sprite sheet loaded at once, the launch recorded), then the screen. Call once the director has its
    // frame size and renderer. False with `error` set when the screen could not be opened.
    static bool open(const Request& request, std::string& error);

    // The names that open, comma-separated: "home, hot, mine, friends".
    static std::string availableNames();
    // The names that do not open yet, comma-separated.
    static std::string unbuiltNames();
    // One line per screen for --help: the name, its description, "(not built yet)" where it applies.
    static std::string describe(const std::string& indent);
};

} // namespace game
