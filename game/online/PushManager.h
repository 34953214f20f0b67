#pragma once

#include <cstdint>
#include <string>

namespace game {

// Registers this device's push token with the game server for the signed-in account. The last token
// the server accepted is kept in the settings ("token"). Single instance, main thread.
class PushManager {
public:
    static PushManager& getInstance();

    // `token` from the host when it obtains one; an empty token (after every sign-in or account switch)
    // registers the device's token for the account now signed in. Nothing is sent when the token is the
    // stored one, when there is no token at all, or while the same registration is on its way. A token
    // that arrives while the player is signed out is kept in memory and sent with the next sign-in. A
    // failed registration keeps the stored token, so the next call tries again.
    void registerToken(const std::string& token);

    // Forgets what is kept in memory (tests).
    void reset();

private:
    PushManager() = default;

    std::string waiting_;  // a token from the host not registered yet
    std::string inFlight_; // the token of the request on its way, with its account
    uint32_t inFlightAccount_ = 0;
};

} // namespace game
