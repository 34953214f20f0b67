#pragma once

#include <functional>
#include <string>

namespace game {

class LevelData;
class User;

// Links and push messages that reach the game from outside (the host's open-link, QR-scan and push
// entry points, and `tessaly --url` on the desktop). Those that arrive before the first home scene has
// appeared wait here, one of each kind (a later one replaces an earlier one), and are handled once the
// game is ready.
//
// What a link means:
//   "kpqplay://cobalith/edit" (the whole text)              the player's levels in the editor
//   the web site, path "/share", "/game/" or "/help", "code"  the shared level of that code ("token": a
//                                                            help request's token)
//   the web site, path "/invite" or "/app/invite.html",
//     "user"                                                 the inviting player's page
//   any other http or https link                             the browser
//   anything else                                            a toast saying the link cannot be opened
// The web site is the host of `webSiteUrl` or of `webSiteAltUrl` in the build configuration. A code that
// names no level (or no player) says so in a toast, a failed lookup shows the network error; neither
// leaves the current screen.
class UrlManager {
public:
    enum class Outcome {
        kPending,     // held until the game is ready
        kEditor,      // the editor opened
        kShareLookup, // the shared level is being looked up
        kInviteLookup,
        kBrowser,     // handed to the host's browser
        kRefused,     // not a link the game or a browser can open: said in a toast
    };

    // What the screens above do for a link; start-up installs them (installGameWiring). A hook left
    // empty does nothing.
    struct Hooks {
        std::function<void()> openEditor;
        std::function<void(LevelData* level)> openLevel;
        // The inviting player (a page with the follow button).
        std::function<void(User* user)> showInviter;
        // A push message with a picture; `action` is the link its button opens (may be empty).
        std::function<void(const std::string& image, const std::string& action)> showPushDialog;
    };
    static Hooks installHooks(Hooks hooks);

    static UrlManager& getInstance();

    Outcome open(const std::string& url);
    void handlePushMsg(const std::string& json);
    // Marks the game ready, then handles a pending push message (or else a pending link) and clears it.
    // True when something was pending. A link pending together with a message stays stored.
    bool openPendingUrl();
    bool hasPendingUrl() const { return !pendingUrl_.empty() || !pendingPushMessage_.empty(); }
    bool isReady() const { return ready_; }
    const std::string& getPendingUrl() const { return pendingUrl_; }

    // GET "levels/code/%s" behind the waiting overlay; the level opens in the play scene with `token`
    // as its help token.
    void openShareUrl(const std::string& code, const std::string& token);
    // GET "user/code/%s" behind the waiting overlay; the player's page opens.
    void openInviteUrl(const std::string& userCode);

    // The web site's share page for a level's share code: the site address, "share?code=" and the code
    // (escaped for a query value).
    static std::string getShareUrl(const std::string& shareCode);
    // The value of the first query member `key` of `url`; empty when there is none.
    static std::string getQuery(const std::string& url, const std::string& key);
    // Whether `host` (lower case) is one of the web site's hosts.
    static bool isWebSiteHost(const std::string& host);

    static constexpr const char* kEditLink = "kpqplay://cobalith/edit";

    // Back to the state at launch (tests).
    void reset();

private:
    UrlManager() = default;
    static Hooks& hooks();
    void refuse();

    bool ready_ = false;
    std::string pendingUrl_;
    std::string pendingPushMessage_;
};

} // namespace game
