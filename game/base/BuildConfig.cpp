/*
 * Fills one settings record in place from JSON. Members that are missing or mistyped keep their
 * value, so successive readJson calls layer one source over another, the latest valid value
 * winning.
 */
#include "game/base/BuildConfig.h"

#include "game/base/JsonOpt.h"

namespace nimbo {

bool BuildConfig::readJson(const nlohmann::json& object) {
    if (!object.is_object())
        return false;
    game::opt(object, "apiBaseUrl", apiBaseUrl);
    game::opt(object, "webSiteUrl", webSiteUrl);
    game::opt(object, "webSiteAltUrl", webSiteAltUrl);
    game::opt(object, "facebookPageUrl", facebookPageUrl);
    game::opt(object, "storeShortUrl", storeShortUrl);
    game::opt(object, "promotionServerUrl", promotionServerUrl);
    game::opt(object, "adminToken", adminToken);
    game::opt(object, "secureSettingsKey", secureSettingsKey);
    game::opt(object, "accountKey", accountKey);
    game::opt(object, "petKey", petKey);
    auto it = object.find("intConfig");
    if (it != object.end() && it->is_object()) {
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            int value = 0;
            // Looks the entry up again for its range check: 1.5 or 3000000000 is no int, so an
            // earlier value under that key stays.
            if (game::opt(*it, entry.key().c_str(), value))
                intConfig[entry.key()] = value;
        }
    }
    return true;
}

BuildConfig& BuildConfig::shared() {
    static BuildConfig config;
    return config;
}

} // namespace nimbo
