/*
 * Forwards the game's platform calls to one installed host, held in an atomic pointer. Calls that
 * only act go through tell, which does nothing without a host; calls that need an answer go
 * through ask, which then returns the given fallback. No answer is kept here, so each question
 * goes to the host again.
 */
#include "game/bridge/Nimbo.h"

#include <atomic>

namespace nimbo {
namespace {

// Atomic because the I/O worker may read it while the main thread runs. That covers the pointer
// alone: it does not keep the host alive, so a host must not be destroyed while a call is still
// inside it.
std::atomic<HostInterface*> installedHost{nullptr};

// Calls `fn` on the host, or answers `fallback` when none is installed.
template <typename Fn, typename Result>
Result ask(Fn fn, Result fallback) {
    // Loaded once for both the test and the call. With two loads, setHost(nullptr) could slip in
    // between and leave a null pointer to call through.
    HostInterface* host = installedHost.load();
    return host ? fn(*host) : fallback;
}

// The function runs before tell returns, so the arguments that callers capture by reference are
// still alive.
template <typename Fn>
void tell(Fn fn) {
    if (HostInterface* host = installedHost.load())
        fn(*host);
}

} // namespace

// The previous host is neither told nor deleted; that is left to its owner.
void setHost(HostInterface* host) {
    installedHost.store(host);
}
HostInterface* getHost() {
    return installedHost.load();
}

void onEvent(const std::string& name) {
    tell([&](HostInterface& h) { h.onEvent(name); });
}
void onEvent(const std::string& name, const std::string& key, const std::string& value) {
    tell([&](HostInterface& h) { h.onEvent(name, key, value); });
}
// The list goes on unchecked, so the caller sees to its even length: four strings make two pairs.
void onEvent(const std::string& name, const std::vector<std::string>& pairs) {
    tell([&](HostInterface& h) { h.onEvent(name, pairs); });
}
void onScreenView(const std::string& name) {
    tell([&](HostInterface& h) { h.onScreenView(name); });
}
void beginLevel(int id) {
    tell([&](HostInterface& h) { h.beginLevel(id); });
}
void finishLevel(int id) {
    tell([&](HostInterface& h) { h.finishLevel(id); });
}
void failLevel(int id) {
    tell([&](HostInterface& h) { h.failLevel(id); });
}
void useItem(const std::string& name, int count, int price) {
    tell([&](HostInterface& h) { h.useItem(name, count, price); });
}
// Built on useItem, so the host sees an ordinary item use with count 1 and price 50 and needs no
// separate call for hints.
void useHint(const std::string& name) {
    useItem(name, 1, 50);
}

// ask takes its return type from the fallback, hence std::string() here. A plain "" would make
// that type const char*, to which the host's string does not convert.
std::string getCountry() {
    return ask([](HostInterface& h) { return h.getCountry(); }, std::string());
}
std::string getLanguage() {
    return ask([](HostInterface& h) { return h.getLanguage(); }, std::string());
}
std::string getTimeZone() {
    return ask([](HostInterface& h) { return h.getTimeZone(); }, std::string());
}
std::string getModel() {
    return ask([](HostInterface& h) { return h.getModel(); }, std::string());
}
std::string getOsVersion() {
    return ask([](HostInterface& h) { return h.getOsVersion(); }, std::string());
}
std::string getPackage() {
    return ask([](HostInterface& h) { return h.getPackage(); }, std::string());
}
std::string getVersion() {
    return ask([](HostInterface& h) { return h.getVersion(); }, std::string());
}
std::string getBuild() {
    return ask([](HostInterface& h) { return h.getBuild(); }, std::string());
}
std::string getChannel() {
    return ask([](HostInterface& h) { return h.getChannel(); }, std::string());
}
std::string getIdfa() {
    return ask([](HostInterface& h) { return h.getIdfa(); }, std::string());
}
int getIntConfig(const std::string& key, int fallback) {
    // The fallback serves twice: the host gets it for a key it does not have, and ask returns it
    // when there is no host. The caller sees the same answer either way.
    return ask([&](HostInterface& h) { return h.getIntConfig(key, fallback); }, fallback);
}

void openLink(const std::string& url) {
    tell([&](HostInterface& h) { h.openLink(url); });
}
void sendFeedback() {
    tell([](HostInterface& h) { h.sendFeedback(); });
}
void rateApp() {
    tell([](HostInterface& h) { h.rateApp(); });
}
// Inside this namespace the name hides the C library's exit. Without a host the call simply
// returns, so the code after it must be ready to run on.
void exit() {
    tell([](HostInterface& h) { h.exit(); });
}
void copyToClipboard(const std::string& text) {
    tell([&](HostInterface& h) { h.copyToClipboard(text); });
}
void scheduleNotification(int id, int delaySeconds, const std::string& title, const std::string& body) {
    tell([&](HostInterface& h) { h.scheduleNotification(id, delaySeconds, title, body); });
}
void cancelNotification(int id) {
    tell([&](HostInterface& h) { h.cancelNotification(id); });
}

std::vector<int> getSharePlatforms() {
    return ask([](HostInterface& h) { return h.getSharePlatforms(); }, std::vector<int>());
}
void share(int platform, const std::string& title, const std::string& message, const std::string& imagePath,
           const std::string& link) {
    tell([&](HostInterface& h) { h.share(platform, title, message, imagePath, link); });
}

int getLoginPlatform() {
    // The cast makes ask return int; with the bare enumerator it would return the enum, to which
    // the host's int does not convert implicitly.
    return ask([](HostInterface& h) { return h.getLoginPlatform(); }, int(kSocialShareSheet));
}
bool isFacebookEnabled() {
    return ask([](HostInterface& h) { return h.isFacebookEnabled(); }, false);
}
void loginFacebook() {
    tell([](HostInterface& h) { h.loginFacebook(); });
}
void loginQQ() {
    tell([](HostInterface& h) { h.loginQQ(); });
}

// An empty result can also mean that no host is installed, which the caller cannot tell from a
// missing entry.
std::vector<uint8_t> readZipEntry(const std::string& archive, const std::string& entry) {
    return ask([&](HostInterface& h) { return h.readZipEntry(archive, entry); }, std::vector<uint8_t>());
}

void initAd() {
    tell([](HostInterface& h) { h.initAd(); });
}
bool isAdReady(int kind) {
    return ask([&](HostInterface& h) { return h.isAdReady(kind); }, false);
}
void showAd(int kind) {
    // Returns nothing about the outcome; HostCallbacks has the handlers for a rewarded video that
    // started, completed, closed or failed.
    tell([&](HostInterface& h) { h.showAd(kind); });
}
bool isBannerEnabled() {
    return ask([](HostInterface& h) { return h.isBannerEnabled(); }, false);
}
void showBannerAd() {
    tell([](HostInterface& h) { h.showBannerAd(); });
}
void hideBannerAd() {
    tell([](HostInterface& h) { h.hideBannerAd(); });
}
float getBannerHeight() {
    // The fallback must be a float: with a plain 0, ask would return int and cut a height of 50.5
    // to 50.
    return ask([](HostInterface& h) { return h.getBannerHeight(); }, 0.f);
}

} // namespace nimbo
