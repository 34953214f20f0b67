#pragma once

#include "game/base/BuildConfig.h"
#include "host/desktop/RewardedVideoSimulator.h"

#include <string>

namespace desktop {

// The desktop build's configuration, in increasing precedence: `config.json` among the packaged
// resources (the defaults), `tessaly.json` in the data directory, then the --server flag for the API
// base URL and --promo-server for the house-advertisement server. Files that are missing are skipped; files
// that do not parse are logged and skipped.
class DesktopConfig {
public:
    // `resourceConfigPath` is the packaged config.json, `userConfigPath` the data directory's
    // tessaly.json; `server` and `promoServer` are the --server and --promo-server values (empty =
    // none), already checked by the options.
    static nimbo::BuildConfig load(const std::string& resourceConfigPath, const std::string& userConfigPath,
                                   const std::string& server, const std::string& promoServer = {});

    // The desktop's own `rewardedVideos` setting from the same two files (the user's wins): "available",
    // "unavailable" or "fail". Missing, or another value (logged), is "available".
    static RewardedVideoSimulator::Mode loadVideoMode(const std::string& resourceConfigPath,
                                                      const std::string& userConfigPath);

    // A server flag's value as a base URL: http or https, ending in a slash. Empty when unusable.
    static std::string normalizeServerUrl(const std::string& url);

private:
    static void merge(nimbo::BuildConfig& config, const std::string& path, bool required);
};

} // namespace desktop
