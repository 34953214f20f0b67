#include "game/online/PushManager.h"

#include "game/base/Settings.h"
#include "game/online/AccountManager.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/Log.h"

namespace game {

PushManager& PushManager::getInstance() {
    static PushManager manager;
    return manager;
}

void PushManager::registerToken(const std::string& token) {
    std::string saved = Settings::getString(Settings::kPushToken);
    if (token == saved || !AccountManager::getInstance()->isSignIn())
        return;
    nlohmann::json body = {{"token", token.empty() ? saved : token}, {"plat", 1}};
    NetworkUtils::POST("device/register", body, [token](bool ok, const std::string& reply) {
        eng::log("register push token:%s", reply.c_str());
        if (ok && !token.empty())
            Settings::set(Settings::kPushToken, token);
    });
}

} // namespace game
