#pragma once

#include <string>

namespace game {

// Links and push messages that reach the game from outside. Those that arrive before the first home
// scene has appeared wait here and are handled once the game is ready. So far only the waiting part is
// built: what a link or message opens comes with the link and messaging work, and until then a ready
// manager logs and drops what it is given.
class UrlManager {
public:
    static UrlManager& getInstance();

    void open(const std::string& url);
    void handlePushMsg(const std::string& json);
    // Marks the game ready, then handles a pending push message (or else a pending link) and clears it.
    // True when something was pending. A link pending together with a message stays stored.
    bool openPendingUrl();
    bool hasPendingUrl() const { return !pendingUrl_.empty() || !pendingPushMessage_.empty(); }
    bool isReady() const { return ready_; }

    // The web site's share page for a level's share code: the site address, "share?code=" and the code
    // (escaped for a query value).
    static std::string getShareUrl(const std::string& shareCode);

    // Back to the state at launch (tests).
    void reset();

private:
    UrlManager() = default;

    bool ready_ = false;
    std::string pendingUrl_;
    std::string pendingPushMessage_;
};

} // namespace game
