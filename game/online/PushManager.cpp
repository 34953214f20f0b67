/*
 * Sends the device's push token to the server under the signed-in account and stores it once
 * accepted. A call settles which token to send and records it, with the account, as the request in
 * flight; the reply callback clears that record and, on success, updates the settings.
 */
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

void PushManager::reset() {
    waiting_.clear();
    inFlight_.clear();
    inFlightAccount_ = 0;
}

void PushManager::registerToken(const std::string& token) {
    const std::string saved = Settings::getString(Settings::kPushToken);
    if (!token.empty() && token != saved)
        waiting_ = token;
    // An empty call with nothing stored or waiting ends here too, as both strings are then empty.
    if (token == saved && waiting_.empty())
        return;
    AccountManager* accounts = AccountManager::getInstance();
    if (!accounts->isSignIn())
        return;
    // A new token from the host (now or kept from before the sign-in), else the stored one again.
    const std::string send = !token.empty() ? token : !waiting_.empty() ? waiting_ : saved;
    if (send.empty())
        return;
    const uint32_t account = accounts->getAccount().id;
    if (send == inFlight_ && account == inFlightAccount_)
        return;
    inFlight_ = send;
    inFlightAccount_ = account;
    nlohmann::json body = {{"token", send}, {"plat", 1}};
    NetworkUtils::POST("device/register", body, [this, send, account](bool ok, const std::string& reply) {
        eng::log("register push token:%s", reply.c_str());
        // A request for another token or account may have started meanwhile; its record must
        // survive this late reply.
        if (inFlight_ == send && inFlightAccount_ == account) {
            inFlight_.clear();
            inFlightAccount_ = 0;
        }
        if (!ok)
            return;
        if (send != Settings::getString(Settings::kPushToken))
            Settings::set(Settings::kPushToken, send);
        // A newer token that arrived during the request stays waiting.
        if (waiting_ == send)
            waiting_.clear();
    });
}

} // namespace game
