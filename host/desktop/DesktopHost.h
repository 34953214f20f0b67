#pragma once

#include "game/base/BuildConfig.h"
#include "game/bridge/HostInterface.h"
#include "host/desktop/AnalyticsLog.h"
#include "host/desktop/RewardedVideoSimulator.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace desktop {

// The desktop side of the host bridge: analytics as JSON lines in `analytics.log` of the data
// directory, device facts from the system, links opened in the browser, the clipboard through SDL,
// sharing written to `share/last.json`, the package archive read with libzip. What a desktop cannot do
// (social log-in, store ratings, banners) it answers honestly as unavailable.
class DesktopHost : public nimbo::HostInterface {
public:
    // Starts a program with an argument vector (never through a shell); false when it cannot start.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    struct ScheduledNotification {
        int id = 0;
        int64_t due = 0; // Unix seconds
        std::string title;
        std::string body;
    };

    // `dataDir` ends with a slash. The configuration answers getIntConfig.
    DesktopHost(std::string dataDir, nimbo::BuildConfig config, bool verbose);
    // Uninstalls itself from the bridge when it is the installed host.
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // What the simulated rewarded videos do (the `rewardedVideos` setting).
    void setVideoMode(RewardedVideoSimulator::Mode mode) { videos_.setMode(mode); }
    RewardedVideoSimulator& videos() { return videos_; }

    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // What `exit` does; by default it asks SDL to quit when a window is open, else ends the process.
    void setExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }

    const std::string& dataDir() const { return dataDir_; }
    // Sees every analytics line as it is written (a recorded or replayed run).
    void setAnalyticsObserver(std::function<void(const nlohmann::json& line)> observer) {
        analytics_.setObserver(std::move(observer));
    }
    std::string clipboardText() const;
    std::map<int, ScheduledNotification> scheduledNotifications() const;

    // True for an http or https link that can be handed to the browser.
    static bool isWebLink(const std::string& url);

    void onEvent(const std::string& name) override;
    void onEvent(const std::string& name, const std::string& key, const std::string& value) override;
    void onEvent(const std::string& name, const std::vector<std::string>& pairs) override;
    void onScreenView(const std::string& name) override;
    void beginLevel(int id) override;
    void finishLevel(int id) override;
    void failLevel(int id) override;
    void useItem(const std::string& name, int count, int price) override;

    std::string getCountry() override;
    std::string getLanguage() override;
    std::string getTimeZone() override;
    std::string getModel() override;
    std::string getOsVersion() override;
    std::string getPackage() override;
    std::string getVersion() override;
    std::string getBuild() override;
    std::string getChannel() override;
    std::string getIdfa() override;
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
    // Language and country from the locale environment (LC_ALL, LC_MESSAGES, LANG).
    std::pair<std::string, std::string> localeParts() const;

    std::string dataDir_;
    nimbo::BuildConfig config_;
    AnalyticsLog analytics_;
    RewardedVideoSimulator videos_;
    Launcher launcher_;
    std::function<void()> exitHandler_;

    mutable std::mutex mutex_;
    std::string clipboard_;
    std::string advertisingId_;
    std::map<int, ScheduledNotification> notifications_;
};

} // namespace desktop
