#pragma once

#include <string>

namespace game {

// Registers this device's push token with the game server for the signed-in account. The last token
// the server accepted is kept in the settings ("token"). Single instance, main thread.
class PushManager {
public:
    static PushManager& getInstance();

    // `token` from the host when it obtains one; an empty token re-registers the stored one for the
    // account now signed in. Nothing is sent when the token is the stored one, when the player is signed
    // out, or when there is no token at all. A failed registration keeps the stored token, so the next
    // call tries again.
    void registerToken(const std::string& token);

private:
    PushManager() = default;
};

} // namespace game
