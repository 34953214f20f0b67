#pragma once

#include <optional>
#include <string>
#include <vector>

namespace server {

// The command-line flags of tessaly-server.
struct ServerOptions {
    int port = 8080;                // --port; 0 = a free port
    std::string portFile;           // --port-file: the port actually bound is written here
    std::string bind = "127.0.0.1"; // --bind
    std::string dataDir;            // --data-dir; empty = $XDG_DATA_HOME/tessaly-server or ~/.local/share/...
    std::string db;                 // --db: SQLite file (default <data-dir>/server.db) or postgresql:// URL
    std::string siteUrl = "http://127.0.0.1/"; // --site-url
    std::string adminTokenFile;                // --admin-token-file; none = administration off
    std::string dailyTz = "UTC";               // --daily-tz
    std::string seedDir;                       // --seed: folder of seed levels, used once on a new database
    std::string accessLog;   // --access-log; default <data-dir>/access.log, "-" = standard output
    std::string promoAdFile; // --promo-ad: JSON {"id", "img", "url"} of the house advertisement
    int threads = 8;         // --threads
    bool help = false;

    static std::optional<ServerOptions> parse(const std::vector<std::string>& args, std::string& error);
    static std::string usage();
    // The data folder with the defaults applied.
    std::string resolvedDataDir() const;
};

} // namespace server
