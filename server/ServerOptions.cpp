/*
 * Turns command-line arguments into a ServerOptions value, works out the data folder and holds the
 * help text. Parsing walks the arguments once from left to right and stops at the first error,
 * returning no options and a message in `error`. The data folder is resolved separately, when
 * asked for, because it depends on the environment.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <cstdlib>

namespace server {
namespace {

// The whole text must be the number: "80x" stops before the end and fails, and so does a leading
// space or plus sign. `out` may already hold a number outside the range when this returns false,
// so callers must not use it then.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= low && out <= high;
}

} // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& args, std::string& error) {
    ServerOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it as an option. "--seed --help" therefore sets the seed folder to "--help".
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
            // Does not end the loop, so a mistake in a later argument still makes parse() fail.
            o.help = true;
        } else if (flag == "--port" || flag == "--threads") {
            if (!value(text))
                return std::nullopt;
            bool port = flag == "--port";
            // Port 0 is allowed and asks for a free port, while at least one thread is required.
            if (!parseNumber(text, port ? 0 : 1, port ? 65535 : 256, port ? o.port : o.threads)) {
                error = flag + " needs a whole number, not '" + text + "'";
                return std::nullopt;
            }
        } else {
            // Options with a text value differ only in the field they fill, so a new one needs
            // just another line here. A repeated option overwrites the earlier value.
            std::string* target = flag == "--port-file"          ? &o.portFile
                                  : flag == "--bind"             ? &o.bind
                                  : flag == "--data-dir"         ? &o.dataDir
                                  : flag == "--db"               ? &o.db
                                  : flag == "--site-url"         ? &o.siteUrl
                                  : flag == "--admin-token-file" ? &o.adminTokenFile
                                  : flag == "--daily-tz"         ? &o.dailyTz
                                  : flag == "--seed"             ? &o.seedDir
                                  : flag == "--access-log"       ? &o.accessLog
                                  : flag == "--promo-ad"         ? &o.promoAdFile
                                                                 : nullptr;
            // Checked before a value is read, so a mistyped last option is reported as unknown and
            // not as lacking a value.
            if (!target) {
                error = "unknown option '" + flag + "'";
                return std::nullopt;
            }
            if (!value(*target))
                return std::nullopt;
        }
    }
    return o;
}

std::string ServerOptions::resolvedDataDir() const {
    if (!dataDir.empty())
        return dataDir;
    // A variable that is set but empty counts as unset; otherwise the path would start at the root
    // folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessaly-server";
    const char* home = std::getenv("HOME");
    // With HOME at /home/u this gives /home/u/.local/share/tessaly-server. Without HOME the path
    // starts at the working directory; the null check also matters because std::string cannot be
    // built from a null pointer.
    return std::string(home && *home ? home : ".") + "/.local/share/tessaly-server";
}

std::string ServerOptions::usage() {
    // Options and defaults are plain text here, not derived from parse() or the fields, so a
    // change there has to be repeated by hand.
    return "Usage: tessaly-server [options]\n"
           "\n"
           "  --port N               port to listen on (default 8080; 0 = a free port)\n"
           "  --port-file FILE       write the port actually bound to FILE\n"
           "  --bind ADDRESS         address to listen on (default 127.0.0.1; 0.0.0.0 = every interface)\n"
           "  --data-dir DIR         the server's files (default $XDG_DATA_HOME/tessaly-server)\n"
           "  --db LOCATION          SQLite file (default DIR/server.db) or postgresql://user@host/db\n"
           "  --site-url URL         web site address used in share and help links\n"
           "  --admin-token-file F   file holding the administrator token (none = administration off)\n"
           "  --daily-tz ZONE        time zone of the daily puzzles' calendar (default UTC)\n"
           "  --seed DIR             seed levels (DIR/gallery, DIR/daily) for a new database\n"
           "  --access-log FILE      JSON-lines access log (default DIR/access.log; - = standard output)\n"
           "  --promo-ad FILE        JSON {\"id\", \"img\", \"url\"} of the house advertisement\n"
           "  --threads N            request threads (default 8)\n"
           "  --help                 this text\n";
}

} // namespace server
