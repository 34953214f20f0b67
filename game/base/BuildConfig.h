#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace nimbo {

// The settings a build is made with: where the game server, the web site and the promotion server are,
// the administrator token and the keys of the encrypted save files, and the remotely tuned integers a
// host without remote configuration answers from. The host fills it at start-up (the desktop host from
// res/config.json, then tessaly.json in the data directory, then its flags) before the game starts.
//
// No value here is built into the code: they all come from the configuration files. The token and the
// keys are secrets and are never logged.
struct BuildConfig {
    std::string apiBaseUrl;               // "apiBaseUrl": the game server's JSON API, ending in "/api/"
    std::string webSiteUrl;               // "webSiteUrl": base of share, invitation and help links
    std::string webSiteAltUrl;            // "webSiteAltUrl": the site's alternate address (links to it open too)
    std::string promotionServerUrl;       // "promotionServerUrl": the house-advertisement server
    std::string facebookPageUrl;          // "facebookPageUrl": the game's page the follow prompt opens
    std::string storeShortUrl;            // "storeShortUrl": the game's store page, ending shared photos' text
    std::string adminToken;               // "adminToken": session token of administrator paths; empty = none
    std::string secureSettingsKey;        // "secureSettingsKey": key of the encrypted settings file
    std::string accountKey;               // "accountKey": key of the account file
    std::string petKey;                   // "petKey": key of the pet file
    std::map<std::string, int> intConfig; // "intConfig": {"name": integer, ...}

    // Takes every member of `object` that is present with the right type; the others keep their value.
    // Entries of "intConfig" are merged key by key. Returns false when `object` is not an object.
    bool readJson(const nlohmann::json& object);

    // The configuration the game runs with. Main thread.
    static BuildConfig& shared();
};

} // namespace nimbo
