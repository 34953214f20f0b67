/*
 * Holds back links and push messages until openPendingUrl marks the manager ready; after that both
 * handlers log a warning and drop what they get. Each kind has a single slot, so a later arrival
 * replaces an earlier one.
 */
#include "game/online/UrlManager.h"

#include "game/base/BuildConfig.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/Log.h"

namespace game {

std::string UrlManager::getShareUrl(const std::string& shareCode) {
    return nimbo::BuildConfig::shared().webSiteUrl + "share?code=" + NetworkUtils::escapePathSegment(shareCode);
}

UrlManager& UrlManager::getInstance() {
    static UrlManager manager;
    return manager;
}

void UrlManager::open(const std::string& url) {
    if (!ready_) {
        pendingUrl_ = url;
        return;
    }
    // Links are not handled yet; the address is not logged, as it may carry a token.
    eng::logWarning("WARNING: link ignored, links are not handled yet");
}

void UrlManager::handlePushMsg(const std::string& json) {
    if (!ready_) {
        eng::log("delay handle push msg");
        pendingPushMessage_ = json;
        return;
    }
    eng::logWarning("WARNING: push message ignored, push messages are not handled yet");
}

bool UrlManager::openPendingUrl() {
    // Comes first, or the handlers called below would store the value as pending again.
    ready_ = true;
    if (!pendingPushMessage_.empty()) {
        std::string message = std::move(pendingPushMessage_);
        // A moved-from string has unspecified content, so it is cleared explicitly; hasPendingUrl
        // and the next call test for empty.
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

void UrlManager::reset() {
    ready_ = false;
    pendingUrl_.clear();
    pendingPushMessage_.clear();
}

} // namespace game
