/*
 * Turns the command line into a checked set of options, builds the help text and works out the two
 * directories the program uses. Parsing has two stages: a loop reads the flags and checks values
 * one at a time, then a series of tests refuses combinations that do not fit together. The first
 * problem ends parsing with a message and no options, so a caller never receives a half-filled
 * set. The directory methods work on the parsed object and turn its possibly empty strings into
 * absolute paths.
 */
#include "host/desktop/DesktopOptions.h"

#include "game/shell/ScreenDirectory.h"

#include <charconv>
#include <filesystem>

namespace desktop {
namespace {

// The whole text has to be consumed as a number, so "12" gives 12 while "", "+5" and "12a" are
// refused. from_chars reports a value too large for int as an error, and it does read "-1", which
// the last test turns down. `out` may already be overwritten on failure ("12a" leaves 12 there),
// so callers must discard it then.
bool parseCount(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

} // namespace

// Expects the arguments without the program name, since the first element is treated as a flag
// like the rest. A repeated flag overwrites its earlier value. `error` is written only on failure
// and not cleared on success, so the returned optional tells the outcome. --help does not stop the
// loop: a mistake elsewhere on the line still makes parsing fail.
std::optional<DesktopOptions> DesktopOptions::parse(const std::vector<std::string>& args,
                                                    std::string& error) {
    DesktopOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves `i` onto the value, so the loop's own increment then steps past it: for a flag at
        // index 2, `i` becomes 3 here and 4 in the loop. The value is taken as it stands, even
        // when it starts with dashes. `flag` keeps referring to the option itself, which later
        // messages rely on.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            options.help = true;
        } else if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--verbose") {
            options.verbose = true;
        } else if (flag == "--demo") {
            options.demo = true;
        } else if (flag == "--blend-everything") {
            options.blendEverything = true;
        } else if (flag == "--own-filters") {
            options.ownFilters = true;
        } else if (flag == "--frame-log") {
            if (!value(options.frameLog))
                return std::nullopt;
        } else if (flag == "--timedemo") {
            options.timedemo = true;
        } else if (flag == "--paced") {
            options.paced = true;
        } else if (flag == "--record") {
            if (!value(options.record))
                return std::nullopt;
        } else if (flag == "--replay") {
            if (!value(options.replay))
                return std::nullopt;
        } else if (flag == "--data-dir") {
            if (!value(options.dataDir))
                return std::nullopt;
        } else if (flag == "--res-dir") {
            if (!value(options.resDir))
                return std::nullopt;
        } else if (flag == "--server" || flag == "--promo-server") {
            std::string& url = flag == "--server" ? options.server : options.promoServer;
            if (!value(url))
                return std::nullopt;
            // rfind from position 0 can match only at the very start, which makes this a prefix
            // test. It is case-sensitive and does not look at what follows the scheme.
            if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
                error = flag + " needs an http or https URL, not '" + url + "'";
                return std::nullopt;
            }
        } else if (flag == "--frames") {
            if (!value(text))
                return std::nullopt;
            // Zero is accepted and differs from the default -1, which means that no --frames was
            // given.
            if (!parseCount(text, options.frames)) {
                error = "--frames needs a whole number, not '" + text + "'";
                return std::nullopt;
            }
        } else if (flag == "--draw-breakdown") {
            if (!value(text))
                return std::nullopt;
            if (!parseCount(text, options.drawBreakdown)) {
                error = "--draw-breakdown needs a frame number, not '" + text + "'";
                return std::nullopt;
            }
        } else if (flag == "--window") {
            if (!value(text))
                return std::nullopt;
            // Splits at the first x: "375x667" gives 375 and 667. "375x" fails on its empty height
            // and "3x4x5" on the height "4x5". Zero is refused because a zero size means that the
            // window is sized from the display.
            size_t x = text.find('x');
            if (x == std::string::npos || !parseCount(text.substr(0, x), options.windowWidth) ||
                !parseCount(text.substr(x + 1), options.windowHeight) || options.windowWidth == 0 ||
                options.windowHeight == 0) {
                error = "--window needs a size like 375x667, not '" + text + "'";
                return std::nullopt;
            }
        } else if (flag == "--level") {
            if (!value(options.level))
                return std::nullopt;
        } else if (flag == "--open") {
            if (!value(options.open))
                return std::nullopt;
            std::string reason;
            if (!game::ScreenDirectory::find(options.open, reason)) {
                error = "--open: " + reason;
                return std::nullopt;
            }
        } else if (flag == "--url") {
            if (!value(options.url))
                return std::nullopt;
            // The length limit counts bytes. Carriage returns and line feeds are refused so that
            // the link stays a single line; its scheme is not checked here.
            if (options.url.empty() || options.url.size() > 8192 ||
                options.url.find_first_of("\r\n") != std::string::npos) {
                error = "--url needs a link on one line";
                return std::nullopt;
            }
        } else if (flag == "--frame-hashes") {
            if (!value(options.frameHashes))
                return std::nullopt;
        } else if (flag == "--screenshot") {
            if (!value(options.screenshot))
                return std::nullopt;
        } else {
            error = "unknown option '" + flag + "'";
            return std::nullopt;
        }
    }
    // Cross-checks wait until the loop is done, so the order of flags does not matter. Each way of
    // choosing the first screen adds one: --level with --demo gives 2 and is refused, while 0
    // leaves the choice open.
    const int firstScenes = int(!options.level.empty()) + int(!options.open.empty()) + int(options.demo);
    if (firstScenes > 1) {
        error = "--level, --open and --demo each choose the first screen: give one of them";
        return std::nullopt;
    }
    if (!options.replay.empty() && firstScenes > 0) {
        error = "--replay starts on the screen its recording names: no --level, --open or --demo with it";
        return std::nullopt;
    }
    if (!options.replay.empty() && !options.record.empty()) {
        error = "--record and --replay do not go together";
        return std::nullopt;
    }
    // -1 means no breakdown was asked for, so frame 0 counts as a request here too.
    if (options.drawBreakdown >= 0 && options.headless) {
        error = "--draw-breakdown draws in a window (SDL_VIDEODRIVER=offscreen without a display)";
        return std::nullopt;
    }
    if (options.timedemo && (options.replay.empty() || options.headless)) {
        error = "--timedemo goes with --replay FILE in a window (SDL_VIDEODRIVER=offscreen without a display)";
        return std::nullopt;
    }
    // Since --timedemo has already been tied to --replay and a window above, this check passes
    // both conditions on to --frame-log.
    if (!options.frameLog.empty() && !options.timedemo) {
        error = "--frame-log goes with --timedemo";
        return std::nullopt;
    }
    if (options.paced && options.frames < 0) {
        error = "--paced goes with --frames N";
        return std::nullopt;
    }
    return options;
}

// The flag list is written by hand, apart from the parser, so a new flag has to be added in both
// places. The screen names come from the same directory that checks --open. Starting with a
// std::string lets the described screens be appended with +.
std::string DesktopOptions::usage() {
    return std::string("Usage: tessaly [options]\n"
                       "\n"
           "  --data-dir DIR   where saves live (default $XDG_DATA_HOME/tessaly, or ~/.local/share/tessaly)\n"
           "  --res-dir DIR    packaged resources (default res/ next to the executable)\n"
           "  --server URL     the game server's API base URL (overrides the configuration)\n"
           "  --promo-server URL  the house-advertisement server's base URL (the same)\n"
           "  --level FILE     play a picture file (JSON) straight away; leaving it quits\n"
           "  --level builtin:N  the same with the packaged level at position N (from 1)\n"
           "  --open SCREEN    start on a named screen, as the player reaches it (the list below)\n"
           "  --url URL        open a link (a share or invitation link, kpqplay://...); a game already\n"
           "                   running with the same data directory takes it instead of a new one\n"
           "  --headless       no window and no sound: the null renderer\n"
           "  --frames N       run N frames, then exit (headless: as fast as they run)\n"
           "  --paced          with --frames N headless: 60 frames per second of wall time, so replies arrive\n"
           "  --record FILE    write the run as JSON lines (start, input, replies) to play it again\n"
           "  --replay FILE    play a recorded run back, headless or in a window, from a fresh data\n"
           "                   directory (or --data-dir DIR, empty); says where it diverged (exit 3)\n"
           "  --timedemo       with --replay: draw as fast as it goes and print frame times (p50, p95, p99,\n"
           "                   max), draw calls, quads and the screens covered and blended per frame\n"
           "  --draw-breakdown N  after frame N, print what each node of the screen covers and blends\n"
           "  --blend-everything  draw opaque things with blending too and clear every frame (to compare)\n"
           "  --own-filters    sample every texture with its own filter, also where a quad is drawn texel for\n"
           "                   pixel (which otherwise samples nearest: the same pixels, fewer fetches)\n"
           "  --frame-log FILE  with --timedemo: write each frame's time and figures, one line a frame\n"
           "  --window WxH     open the window at this size (default: 85 % of the display's height)\n"
           "  --screenshot PATH  write the last frame of --frames N or --replay as PNG (works without a\n"
           "                   display with SDL_VIDEODRIVER=offscreen)\n"
           "  --frame-hashes FILE  write a hash of every frame drawn in the window, a line each (to compare\n"
           "                   two builds' drawing)\n"
           "  --verbose        debug logging, analytics echoed to standard output\n"
           "  --demo           the engine's demo scene instead of the game\n"
           "  --help           this text\n"
           "\n"
           "Screens for --open:\n") +
           game::ScreenDirectory::describe("  ");
}

// A relative XDG value is ignored rather than resolved, as the XDG convention demands, and the
// home directory is used instead. A null or empty `home` falls back to the current directory.
// Nothing is created on disk here.
std::string DesktopOptions::dataDirectory(const char* xdgDataHome, const char* home) const {
    std::filesystem::path dir;
    if (!dataDir.empty())
        dir = dataDir;
    else if (xdgDataHome && xdgDataHome[0] == '/')
        dir = std::filesystem::path(xdgDataHome) / "tessaly";
    else
        dir = std::filesystem::path(home && home[0] ? home : ".") / ".local/share/tessaly";
    // Normalizing works on the text alone: with /tmp/x as current directory and no home,
    // /tmp/x/./.local/share/tessaly loses its dot, but symbolic links are not followed. No
    // trailing slash is added, so code that needs one, as DesktopHost does, must have it appended.
    return std::filesystem::absolute(dir).lexically_normal().string();
}

// A relative --res-dir is resolved against the current directory, not against `executableDir`,
// which only serves the default.
std::string DesktopOptions::resDirectory(const std::string& executableDir) const {
    std::filesystem::path dir =
        resDir.empty() ? std::filesystem::path(executableDir) / "res" : std::filesystem::path(resDir);
    return std::filesystem::absolute(dir).lexically_normal().string();
}

} // namespace desktop
