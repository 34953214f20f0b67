#pragma once

#include <optional>
#include <string>
#include <vector>

namespace desktop {

// The desktop executable's command-line flags.
struct DesktopOptions {
    std::string dataDir;   // --data-dir; empty = $XDG_DATA_HOME/tessaly or ~/.local/share/tessaly
    std::string resDir;    // --res-dir; empty = res/ next to the executable
    bool headless = false; // --headless: null renderer, no window
    int frames = -1;       // --frames N: run N frames, then exit 0 (-1 = until closed)
    bool paced = false;    // --paced: headless --frames N at 60 frames per second of wall time
    int windowWidth = 0;   // --window WxH: the window's size (0 = from the display)
    int windowHeight = 0;
    std::string frameHashes; // --frame-hashes FILE: a hash of every frame drawn, one line each
    std::string screenshot;  // --screenshot PATH: write the last frame (of --frames N) as PNG
    std::string server;      // --server URL: the game server's API base URL (http or https)
    std::string promoServer; // --promo-server URL: the house-advertisement server's base URL
    std::string level;       // --level FILE|builtin:N: play this level straight away; leaving it quits
    std::string open;        // --open SCREEN: start on this screen of the game's screen directory
    std::string url;         // --url URL: a link for the game, as the host's open-link call gives it
    std::string record;      // --record FILE: write what the run needs to be played again
    std::string replay;      // --replay FILE: play a recorded run back
    bool timedemo = false;
    int drawBreakdown = -1; // --draw-breakdown N: after frame N, print what each node covers and blends
    bool blendEverything = false; // --blend-everything: opaque draws blend too and every frame clears   // --timedemo: with --replay, as fast as it draws, and print its figures
    bool ownFilters = false;      // --own-filters: every draw samples with its texture's own filter
    std::string frameLog;         // --frame-log FILE: with --timedemo, one line per frame
    bool verbose = false;    // --verbose
    bool demo = false;       // --demo: the engine's demo scene instead of the game
    bool help = false;       // --help

    // Parses argv; returns nothing and fills `error` when a flag is unknown or lacks its value.
    static std::optional<DesktopOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();

    // The data directory: --data-dir, else $XDG_DATA_HOME/tessaly (when absolute), else
    // $HOME/.local/share/tessaly; made absolute. The environment values may be null.
    std::string dataDirectory(const char* xdgDataHome, const char* home) const;
    // The resource directory: --res-dir, else res/ in `executableDir`; made absolute.
    std::string resDirectory(const std::string& executableDir) const;
};

} // namespace desktop
