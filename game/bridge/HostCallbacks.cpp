/*
 * Takes the host's C calls and hands each to the matching handler in one shared HostCallbacks.
 * Texts are first turned into strings, then deliver calls the handler, or logs the entry's name
 * and drops the call. The two questions, isAdEnabled and getUserAge, skip deliver because they
 * must return a value, and they fall back without a log line. Nothing is queued, so a handler
 * installed later does not see earlier calls.
 */
#include "game/bridge/HostCallbacks.h"

#include "engine/base/Log.h"

namespace nimbo {

HostCallbacks& HostCallbacks::shared() {
    // Built on the first call, so it exists however early a handler is installed.
    static HostCallbacks callbacks;
    return callbacks;
}

} // namespace nimbo

namespace {

// Constructing a std::string from a null pointer is undefined behaviour, so null becomes empty
// here. Handlers cannot tell the two apart.
std::string text(const char* s) {
    return s ? s : "";
}

// The handler runs on the caller's thread and finishes before the host's call returns. The strings
// made for it are temporaries that die right after, so a handler that needs a text later must copy
// it.
template <typename Handler, typename... Args>
void deliver(const char* entry, const Handler& handler, Args&&... args) {
    if (!handler) {
        eng::logWarning("WARNING: no handler for %s", entry);
        return;
    }
    handler(std::forward<Args>(args)...);
}

nimbo::HostCallbacks& callbacks() {
    return nimbo::HostCallbacks::shared();
}

} // namespace

extern "C" {

void Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(int type, const char* uid, const char* businessToken,
                                             const char* accessToken, const char* name, const char* avatar) {
    if (type == 1) {
        deliver("onFacebookRsp", callbacks().onFacebookRsp, text(uid), text(businessToken), text(accessToken),
                text(name), text(avatar));
    } else if (type == 10) {
        deliver("onQQRsp", callbacks().onQQRsp, text(uid), text(accessToken), text(name), text(avatar));
    } else {
        // Other types reach no handler; the log line is their only trace.
        eng::logWarning("WARNING: log-in answer for unknown platform %d", type);
    }
}

void Java_com_kpqplay_nimbo_Nimbo_onFacebookRsp(const char* uid, const char* businessToken,
                                                const char* accessToken, const char* name,
                                                const char* avatar) {
    deliver("onFacebookRsp", callbacks().onFacebookRsp, text(uid), text(businessToken), text(accessToken),
            text(name), text(avatar));
}

void Java_com_kpqplay_nimbo_Nimbo_openUrl(const char* url) {
    deliver("openUrl", callbacks().openUrl, text(url));
}

void Java_com_kpqplay_nimbo_Nimbo_onFileDropped(const char* path) {
    deliver("onFileDropped", callbacks().onFileDropped, text(path));
}

void Java_com_kpqplay_nimbo_Nimbo_onQRScanResult(const char* url) {
    // A scanned link goes to the same handler as openUrl, and only the name in the log tells the
    // two apart.
    deliver("onQRScanResult", callbacks().openUrl, text(url));
}

void Java_com_kpqplay_nimbo_Nimbo_showPushMessage(const char* json) {
    deliver("showPushMessage", callbacks().handlePushMessage, text(json));
}

void Java_com_kpqplay_nimbo_Nimbo_registerPushToken(const char* token) {
    deliver("registerPushToken", callbacks().registerPushToken, text(token));
}

bool Java_com_kpqplay_nimbo_Nimbo_isAdEnabled() {
    // Calling an empty std::function throws, so it is tested first.
    return callbacks().isAdEnabled ? callbacks().isAdEnabled() : false;
}

int Java_com_kpqplay_nimbo_Nimbo_getUserAge() {
    return callbacks().getUserAge ? callbacks().getUserAge() : -1;
}

void Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(int kind) {
    // The four video entries pass `kind` on unchanged and keep no state, so the order of the
    // events is not checked here.
    deliver("onRewardAdStarted", callbacks().onRewardAdStarted, kind);
}
void Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(int kind) {
    deliver("onRewardAdCompleted", callbacks().onRewardAdCompleted, kind);
}
void Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(int kind) {
    deliver("onRewardAdClosed", callbacks().onRewardAdClosed, kind);
}
void Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(int kind) {
    deliver("onRewardAdFailed", callbacks().onRewardAdFailed, kind);
}

} // extern "C"
