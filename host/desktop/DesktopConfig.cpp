/*
 * Passes one BuildConfig through the files in turn, so that a value read later replaces an earlier
 * one, and then applies the server flags. loadVideoMode walks the same files on its own and
 * returns its setting apart from BuildConfig. Both flags go through normalizeServerUrl.
 */
#include "host/desktop/DesktopConfig.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace desktop {

void DesktopConfig::merge(nimbo::BuildConfig& config, const std::string& path, bool required) {
    auto text = eng::FileUtils::getInstance().readText(path);
    if (!text) {
        if (required)
            eng::logError("config: %s is missing", path.c_str());
        return;
    }
    // A file nested too deeply is refused like a malformed one: the packaged defaults stay.
    nlohmann::json object = eng::readJson(*text);
    // A text that does not parse comes back as a discarded value, not as an exception, so it is
    // tested before its members are read.
    if (object.is_discarded() || !config.readJson(object)) {
        eng::logError("config: cannot parse %s", path.c_str());
        return;
    }
    // Only the file's name: its values include secrets.
    eng::logDebug("config: read %s", path.c_str());
}

nimbo::BuildConfig DesktopConfig::load(const std::string& resourceConfigPath,
                                       const std::string& userConfigPath, const std::string& server,
                                       const std::string& promoServer) {
    nimbo::BuildConfig config;
    merge(config, resourceConfigPath, true);
    merge(config, userConfigPath, false);
    // An unusable flag would come back empty and replace the file's address, which is why the
    // values must be checked beforehand.
    if (!server.empty())
        config.apiBaseUrl = normalizeServerUrl(server);
    if (!promoServer.empty())
        config.promotionServerUrl = normalizeServerUrl(promoServer);
    return config;
}

RewardedVideoSimulator::Mode DesktopConfig::loadVideoMode(const std::string& resourceConfigPath,
                                                          const std::string& userConfigPath) {
    RewardedVideoSimulator::Mode mode = RewardedVideoSimulator::Mode::kAvailable;
    // The user's file comes last and so wins. A bad value there keeps what was found before:
    // "fail" in the packaged file stays in force.
    for (const std::string& path : {resourceConfigPath, userConfigPath}) {
        auto text = eng::FileUtils::getInstance().readText(path);
        if (!text)
            continue;
        nlohmann::json object = eng::readJson(*text);
        if (!object.is_object())
            continue; // merge() has said so
        auto member = object.find("rewardedVideos");
        if (member == object.end())
            continue;
        auto parsed = member->is_string() ? RewardedVideoSimulator::parseMode(member->get<std::string>())
                                          : std::nullopt;
        if (!parsed) {
            eng::logError("config: rewardedVideos in %s is not \"available\", \"unavailable\" or \"fail\"",
                          path.c_str());
            continue;
        }
        mode = *parsed;
    }
    return mode;
}

std::string DesktopConfig::normalizeServerUrl(const std::string& url) {
    auto startsWith = [&](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    // The match is at the start and case-sensitive, so an upper-case scheme is refused.
    if (!startsWith("http://") && !startsWith("https://"))
        return {};
    if (url.find_first_of(" \t\r\n") != std::string::npos)
        return {};
    // A prefix has matched, so the text is not empty and back() is valid.
    return url.back() == '/' ? url : url + "/";
}

} // namespace desktop
