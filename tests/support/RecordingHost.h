#pragma once

#include "game/bridge/HostInterface.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A host for tests: every bridge call is captured in order with its arguments as text, and the answers
// are scripted per test. Installs itself as the bridge's host while it lives and puts the previous
// host back afterwards. Safe from any thread (archive reads come from the background worker).
class RecordingHost : public nimbo::HostInterface {
public:
    struct Call {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    RecordingHost();
    ~RecordingHost() override;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Everything recorded so far, and the calls of one name.
    std::vector<Call> calls() const;
    std::vector<Call> callsNamed(const std::string& name) const;
    // The names of the analytics events sent with onEvent, in order, and how many times one was sent.
    std::vector<std::string> events() const;
    int countEvents(const std::string& name) const;
    void clear();

    // Scripted answers. Text facts are keyed by the operation's name ("getCountry", ...).
    void setText(const std::string& operation, const std::string& value);
    void setIntConfig(const std::string& key, int value);
    void setZipEntry(const std::string& archive, const std::string& entry, std::vector<uint8_t> bytes);
    void setAdReady(int kind, bool ready);
    void setSharePlatforms(std::vector<int> platforms);
    void setLoginPlatform(int platform);
    void setFacebookEnabled(bool enabled);
    void setBannerEnabled(bool enabled, float height);

    void onEvent(const std::string& name) override;
    void onEvent(const std::string& name, const std::string& key, const std::string& value) override;
    void onEvent(const std::string& name, const std::vector<std::string>& pairs) override;
    void onScreenView(const std::string& name) override;
    void beginLevel(int id) override;
    void finishLevel(int id) override;
    void failLevel(int id) override;
    void useItem(const std::string& name, int count, int price) override;

    std::string getCountry() override { return text("getCountry"); }
    std::string getLanguage() override { return text("getLanguage"); }
    std::string getTimeZone() override { return text("getTimeZone"); }
    std::string getModel() override { return text("getModel"); }
    std::string getOsVersion() override { return text("getOsVersion"); }
    std::string getPackage() override { return text("getPackage"); }
    std::string getVersion() override { return text("getVersion"); }
    std::string getBuild() override { return text("getBuild"); }
    std::string getChannel() override { return text("getChannel"); }
    std::string getIdfa() override { return text("getIdfa"); }
    int getIntConfig(const std::string& key, int fallback) override;

    void openLink(const std::string& url) override;
    void sendFeedback() override;
    void rateApp() override;
    void exit() override;
    void copyToClipboard(const std::string& text) override;
    void scheduleNotification(int id, int delaySeconds, const std::string& title,
                              const std::string& body) override;
    void cancelNotification(int id) override;

    std::vector<int> getSharePlatforms() override;
    void share(int platform, const std::string& title, const std::string& message,
               const std::string& imagePath, const std::string& link) override;

    int getLoginPlatform() override;
    bool isFacebookEnabled() override;
    void loginFacebook() override;
    void loginQQ() override;

    std::vector<uint8_t> readZipEntry(const std::string& archive, const std::string& entry) override;

    void initAd() override;
    bool isAdReady(int kind) override;
    void showAd(int kind) override;
    bool isBannerEnabled() override;
    void showBannerAd() override;
    void hideBannerAd() override;
    float getBannerHeight() override;

private:
    void record(std::string name, std::vector<std::string> args = {});
    std::string text(const std::string& operation);

    mutable std::mutex mutex_;
    nimbo::HostInterface* previous_ = nullptr;
    std::vector<Call> calls_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, int> intConfig_;
    std::map<std::pair<std::string, std::string>, std::vector<uint8_t>> zipEntries_;
    std::set<int> readyAds_;
    std::vector<int> sharePlatforms_{99};
    int loginPlatform_ = 99;
    bool facebookEnabled_ = false;
    bool bannerEnabled_ = false;
    float bannerHeight_ = 0.f;
};

// The host answering a rewarded video it was asked to play: started, watched to the end (or not), closed.
void answerRewardVideo(bool toTheEnd);

} // namespace testsupport
