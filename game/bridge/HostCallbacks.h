#pragma once

#include <functional>
#include <string>

namespace nimbo {

// Where the host's calls into the game go. The managers that handle them (accounts, links, push
// registration, rewarded videos) install their handlers when they are created; a call that arrives
// while no handler is installed is logged and dropped (questions get their fallback answer). Main
// thread only: a host that receives these on another thread posts them to the main-thread queue first.
struct HostCallbacks {
    // uid, businessToken, accessToken, name, avatar
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&)>
        onFacebookRsp;
    // uid, accessToken, name, avatar
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>
        onQQRsp;
    std::function<void(const std::string& url)> openUrl;
    std::function<void(const std::string& json)> handlePushMessage;
    std::function<void(const std::string& token)> registerPushToken;
    std::function<bool()> isAdEnabled; // fallback: false
    std::function<int()> getUserAge;   // fallback: -1 (unknown)
    std::function<void(int kind)> onRewardAdStarted;
    std::function<void(int kind)> onRewardAdCompleted;
    std::function<void(int kind)> onRewardAdClosed;
    std::function<void(int kind)> onRewardAdFailed;
    // A file the player dropped on the game's window (the editor imports a PNG from it).
    std::function<void(const std::string& path)> onFileDropped;

    static HostCallbacks& shared();
};

} // namespace nimbo

// The host's entry points, exported with C linkage. Text arguments may be null (read as empty).
extern "C" {
// type 1: Facebook (uid, businessToken, accessToken, name, avatar); type 10: QQ, which has no business
// token (the second text is ignored).
void Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(int type, const char* uid, const char* businessToken,
                                             const char* accessToken, const char* name, const char* avatar);
void Java_com_kpqplay_nimbo_Nimbo_onFacebookRsp(const char* uid, const char* businessToken,
                                                const char* accessToken, const char* name,
                                                const char* avatar);
// A link the host opened, or one it scanned from a QR code.
void Java_com_kpqplay_nimbo_Nimbo_openUrl(const char* url);
void Java_com_kpqplay_nimbo_Nimbo_onQRScanResult(const char* url);
void Java_com_kpqplay_nimbo_Nimbo_showPushMessage(const char* json);
void Java_com_kpqplay_nimbo_Nimbo_registerPushToken(const char* token);
bool Java_com_kpqplay_nimbo_Nimbo_isAdEnabled();
int Java_com_kpqplay_nimbo_Nimbo_getUserAge();
void Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(int kind);
void Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(int kind);
void Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(int kind);
void Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(int kind);
// The path of a file dropped on the window (desktop hosts).
void Java_com_kpqplay_nimbo_Nimbo_onFileDropped(const char* path);
}
