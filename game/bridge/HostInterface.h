#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbo {

// The host application's side of the bridge: everything the game asks of the platform it runs on.
// A host installs one implementation at start-up (`nimbo::setHost`); the desktop host and the tests'
// recording host are the two we have. Calls come from the main thread, except `readZipEntry`, which
// the background I/O worker also uses, so it must be safe from any thread.
class HostInterface {
public:
    virtual ~HostInterface() = default;

    // Analytics. `pairs` alternates keys and values.
    virtual void onEvent(const std::string& name) = 0;
    virtual void onEvent(const std::string& name, const std::string& key, const std::string& value) = 0;
    virtual void onEvent(const std::string& name, const std::vector<std::string>& pairs) = 0;
    virtual void onScreenView(const std::string& name) = 0;
    virtual void beginLevel(int id) = 0;
    virtual void finishLevel(int id) = 0;
    virtual void failLevel(int id) = 0;
    virtual void useItem(const std::string& name, int count, int price) = 0;

    // Device facts.
    virtual std::string getCountry() = 0;
    virtual std::string getLanguage() = 0;
    virtual std::string getTimeZone() = 0;
    virtual std::string getModel() = 0;
    virtual std::string getOsVersion() = 0;
    virtual std::string getPackage() = 0;
    virtual std::string getVersion() = 0;
    virtual std::string getBuild() = 0;
    virtual std::string getChannel() = 0;
    virtual std::string getIdfa() = 0;
    // A remotely configured integer; `fallback` when the host has none for the key.
    virtual int getIntConfig(const std::string& key, int fallback) = 0;

    // Actions.
    virtual void openLink(const std::string& url) = 0;
    virtual void sendFeedback() = 0;
    virtual void rateApp() = 0;
    virtual void exit() = 0;
    virtual void copyToClipboard(const std::string& text) = 0;
    virtual void scheduleNotification(int id, int delaySeconds, const std::string& title,
                                      const std::string& body) = 0;
    virtual void cancelNotification(int id) = 0;

    // Sharing: the social platforms offered (`kSocialPlatform` values; 99 is the general share sheet).
    virtual std::vector<int> getSharePlatforms() = 0;
    virtual void share(int platform, const std::string& title, const std::string& message,
                       const std::string& imagePath, const std::string& link) = 0;

    // Social log-in.
    virtual int getLoginPlatform() = 0;
    virtual bool isFacebookEnabled() = 0;
    virtual void loginFacebook() = 0;
    virtual void loginQQ() = 0;

    // The bytes of one entry of a package archive; empty when the archive or the entry is missing.
    virtual std::vector<uint8_t> readZipEntry(const std::string& archive, const std::string& entry) = 0;

    // Ads.
    virtual void initAd() = 0;
    virtual bool isAdReady(int kind) = 0;
    virtual void showAd(int kind) = 0;
    virtual bool isBannerEnabled() = 0;
    virtual void showBannerAd() = 0;
    virtual void hideBannerAd() = 0;
    virtual float getBannerHeight() = 0;
};

} // namespace nimbo
