#pragma once

#include "game/bridge/HostInterface.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's calls into the host application. Each forwards to the installed host; with no host
// installed (a tool, a test that does not care) each does nothing and answers empty, zero or false.
namespace nimbo {

// Social platforms a share or log-in can go through.
enum kSocialPlatform : int32_t {
    kSocialFacebook = 1,
    kSocialInstagram = 2,
    kSocialTwitter = 3,
    kSocialQQ = 10,
    kSocialQZone = 11,
    kSocialWeChat = 12,
    kSocialWeChatMoments = 13,
    kSocialShareSheet = 99, // the general share sheet; as a log-in platform: none
};

// Installs the host (not owned; it must outlive its use). nullptr uninstalls. Main thread, at start-up
// or in a test's set-up, before any worker may call readZipEntry.
void setHost(HostInterface* host);
HostInterface* getHost();

void onEvent(const std::string& name);
void onEvent(const std::string& name, const std::string& key, const std::string& value);
void onEvent(const std::string& name, const std::vector<std::string>& pairs);
void onScreenView(const std::string& name);
void beginLevel(int id);
void finishLevel(int id);
void failLevel(int id);
void useItem(const std::string& name, int count, int price);
// A hint used: one item at 50.
void useHint(const std::string& name);

std::string getCountry();
std::string getLanguage();
std::string getTimeZone();
std::string getModel();
std::string getOsVersion();
std::string getPackage();
std::string getVersion();
std::string getBuild();
std::string getChannel();
std::string getIdfa();
int getIntConfig(const std::string& key, int fallback = 0);

void openLink(const std::string& url);
void sendFeedback();
void rateApp();
void exit();
void copyToClipboard(const std::string& text);
void scheduleNotification(int id, int delaySeconds, const std::string& title, const std::string& body);
void cancelNotification(int id);

std::vector<int> getSharePlatforms();
void share(int platform, const std::string& title, const std::string& message, const std::string& imagePath,
           const std::string& link);

int getLoginPlatform();
bool isFacebookEnabled();
void loginFacebook();
void loginQQ();

std::vector<uint8_t> readZipEntry(const std::string& archive, const std::string& entry);

void initAd();
bool isAdReady(int kind);
void showAd(int kind);
bool isBannerEnabled();
void showBannerAd();
void hideBannerAd();
float getBannerHeight();

} // namespace nimbo
