/*
 * Routes links and push messages from outside the game to screen hooks, server lookups or the
 * browser. Until openPendingUrl() has set ready_, open() and handlePushMsg() only store their
 * text. After that, open() sorts a link by its whole text, then by scheme, host and path. A share
 * or invite link starts a GET whose callback lifts the waiting overlay, builds a LevelData or User
 * from the reply and passes it to a hook, or shows a toast. The hooks form one static set, looked
 * up at the moment of use.
 */
#include "game/library/UrlManager.h"

#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/base/ScreenHooks.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/HelpManager.h"
#include "game/library/LevelData.h"
#include "game/online/NetworkUtils.h"
#include "game/online/User.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/Url.h"

#include <algorithm>
#include <cctype>

namespace game {
namespace {

constexpr int kNetworkError = 121;   // "Network error!\nPlease try later."
constexpr int kCannotOpen = 704;     // "This link cannot be opened"
constexpr int kLevelMissing = 705;   // "This puzzle no longer exists"
constexpr int kPlayerMissing = 706;  // "This player could not be found"

bool isWebLink(const eng::Url& url) {
    return url.scheme == "http" || url.scheme == "https";
}

// An address that does not parse yields an empty host, which isWebSiteHost() can't match because
// it turns empty hosts away first.
std::string hostOf(const std::string& siteUrl) {
    auto url = eng::Url::parse(siteUrl);
    return url ? url->host : std::string();
}

// The server's short code of a refusal ({"error": ...}); empty when the body is none (no reply).
std::string errorCode(const std::string& body) {
    nlohmann::json reply = eng::readJson(body);
    // The order matters: the lookup needs an object that has the member, and get<std::string>()
    // throws on any other JSON type.
    if (reply.is_object() && reply.contains("error") && reply["error"].is_string())
        return reply["error"].get<std::string>();
    return {};
}

std::string lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

UrlManager::Hooks& UrlManager::hooks() {
    static Hooks installed;
    return installed;
}

UrlManager::Hooks UrlManager::installHooks(Hooks hooks) {
    // The whole set is swapped, not merged, and the old one goes back to the caller, who can
    // reinstall it later.
    Hooks previous = std::move(UrlManager::hooks());
    UrlManager::hooks() = std::move(hooks);
    return previous;
}

std::string UrlManager::getShareUrl(const std::string& shareCode) {
    // "share" is appended directly, so the configured address has to end in "/" for the path to
    // become "/share", which open() recognises.
    return nimbo::BuildConfig::shared().webSiteUrl + "share?code=" + NetworkUtils::escapePathSegment(shareCode);
}

std::string UrlManager::getQuery(const std::string& url, const std::string& key) {
    auto parsed = eng::Url::parse(url);
    return parsed ? parsed->queryValue(key) : std::string();
}

bool UrlManager::isWebSiteHost(const std::string& host) {
    if (host.empty())
        return false;
    const nimbo::BuildConfig& config = nimbo::BuildConfig::shared();
    for (const std::string* site : {&config.webSiteUrl, &config.webSiteAltUrl}) {
        if (!site->empty() && hostOf(*site) == host)
            return true;
    }
    return false;
}

UrlManager& UrlManager::getInstance() {
    static UrlManager manager;
    return manager;
}

void UrlManager::refuse() {
    // The address is not logged: it may carry a help token.
    eng::logWarning("WARNING: a link that cannot be opened");
    ScreenHooks::toast(L_STR(kCannotOpen));
}

UrlManager::Outcome UrlManager::open(const std::string& url) {
    // Nothing is checked at this point: the stored text goes through open() again later, so a bad
    // link is refused only then.
    if (!ready_) {
        pendingUrl_ = url;
        return Outcome::kPending;
    }
    // Must come before the general route, where this scheme is not a web one and would be refused.
    // The match is exact, so the same text with a query added is not an editor link.
    if (url == kEditLink) {
        if (hooks().openEditor)
            hooks().openEditor();
        return Outcome::kEditor;
    }
    std::optional<eng::Url> parsed = eng::Url::parse(url);
    if (!parsed) {
        refuse();
        return Outcome::kRefused;
    }
    // Shared fallback for links the game does not handle itself. It dereferences parsed, so it may
    // only run after the check above.
    auto toBrowser = [&] {
        if (!isWebLink(*parsed)) {
            refuse();
            return Outcome::kRefused;
        }
        nimbo::openLink(url);
        return Outcome::kBrowser;
    };
    // The site's own links are web links on one of its hosts.
    if (!isWebLink(*parsed) || !isWebSiteHost(parsed->host))
        return toBrowser();
    const std::string& path = parsed->path;
    // Paths match exactly: "/game/" is a level link, while "/game" goes to the browser.
    if (path == "/share" || path == "/game/" || path == "/help") {
        const std::string code = parsed->queryValue("code");
        if (code.empty())
            return toBrowser();
        openShareUrl(code, parsed->queryValue("token"));
        // Says only that the lookup was started; its failure shows up as a toast, not in this
        // result.
        return Outcome::kShareLookup;
    }
    if (path == "/invite" || path == "/app/invite.html") {
        const std::string user = parsed->queryValue("user");
        if (user.empty())
            return toBrowser();
        openInviteUrl(user);
        return Outcome::kInviteLookup;
    }
    return toBrowser();
}

void UrlManager::openShareUrl(const std::string& code, const std::string& token) {
    ScreenHooks::showWaiting();
    // The token is captured by value, since the caller's string may be gone when the reply
    // arrives.
    NetworkUtils::GET("levels/code/" + NetworkUtils::escapePathSegment(code),
                      [token](bool ok, const std::string& body) {
                          // Comes before any of the exits below, so no outcome leaves the overlay
                          // up.
                          ScreenHooks::dismissWaiting();
                          nlohmann::json record = ok ? eng::readJson(body) : nlohmann::json();
                          if (!ok || !record.is_object()) {
                              // A successful reply that is no object also lands here; errorCode()
                              // finds nothing in it, so the toast is the network error.
                              const bool missing = errorCode(body) == "not_found";
                              ScreenHooks::toast(L_STR(missing ? kLevelMissing : kNetworkError));
                              return;
                          }
                          eng::RefPtr<LevelData> level(LevelData::create());
                          level->readJson(record);
                          if (level->id == 0) {
                              ScreenHooks::toast(L_STR(kLevelMissing));
                              return;
                          }
                          // Set after readJson(), so that the record can't overwrite it, and
                          // before the hook, so that the screen sees it.
                          level->helpToken = token;
                          if (hooks().openLevel)
                              hooks().openLevel(level.get());
                      });
}

void UrlManager::openInviteUrl(const std::string& userCode) {
    ScreenHooks::showWaiting();
    NetworkUtils::GET("user/code/" + NetworkUtils::escapePathSegment(userCode), [](bool ok, const std::string& body) {
        ScreenHooks::dismissWaiting();
        if (!ok) {
            ScreenHooks::toast(L_STR(errorCode(body) == "not_found" ? kPlayerMissing : kNetworkError));
            return;
        }
        // Has to outlive the object reference below, which points into it.
        nlohmann::json reply = eng::readJson(body);
        // The reply is the user object, or {"user": user object}.
        const nlohmann::json& object =
            reply.is_object() && reply.contains("user") && reply["user"].is_object() ? reply["user"] : reply;
        eng::RefPtr<User> user(User::fromJson(object));
        // The null test comes first, so the id is not read through a null pointer.
        if (!user || user->id == 0) {
            ScreenHooks::toast(L_STR(kPlayerMissing));
            return;
        }
        if (hooks().showInviter)
            hooks().showInviter(user.get());
    });
}

void UrlManager::handlePushMsg(const std::string& json) {
    if (!ready_) {
        eng::log("delay handle push msg");
        pendingPushMessage_ = json;
        return;
    }
    nlohmann::json message = eng::readJson(json);
    if (!message.is_object()) {
        eng::logWarning("WARNING: push message is no JSON object");
        return;
    }
    std::string type;
    opt(message, "type", type);
    // A message without a type leaves the string empty and goes on to the picture dialog.
    if (lower(type) == "help_finished") {
        HelpManager::getInstance().showHelpDone(message);
        return;
    }
    std::string image, action;
    opt(message, "img", image);
    opt(message, "action", action);
    if (!image.empty() && hooks().showPushDialog)
        hooks().showPushDialog(image, action);
}

bool UrlManager::openPendingUrl() {
    // Must be set first, or the two handlers below would just store their text again.
    ready_ = true;
    if (!pendingPushMessage_.empty()) {
        std::string message = std::move(pendingPushMessage_);
        // A moved-from string has unspecified content; clearing it makes the empty() tests
        // reliable. With both kinds pending, the first call handles the message, a second call the
        // link, and a third returns false.
        pendingPushMessage_.clear();
        handlePushMsg(message);
        return true;
    }
    if (!pendingUrl_.empty()) {
        std::string url = std::move(pendingUrl_);
        pendingUrl_.clear();
        open(url);
        return true;
    }
    return false;
}

// The installed hooks stay, as they are not part of the instance.
void UrlManager::reset() {
    ready_ = false;
    pendingUrl_.clear();
    pendingPushMessage_.clear();
}

} // namespace game
