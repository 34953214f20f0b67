/*
 * Stands in for the platform behind the game's bridge: a call from the game is turned into text
 * and appended to one list, and a call that wants an answer then looks it up in values the test
 * has set. The list and the scripted values share one mutex, since calls may come from other
 * threads. record() takes that mutex itself and the mutex is not recursive, so an override must
 * record first and lock afterwards. Queries work on a copy of the list, so they hold no lock while
 * they search it.
 */
#include "tests/support/RecordingHost.h"

#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"

#include <algorithm>

namespace testsupport {

// The old host is read in the initialiser, before the body replaces it. Recorders that overlap
// must go away in reverse order of creation, or a destructor would put back a host that is already
// gone.
RecordingHost::RecordingHost() : previous_(nimbo::getHost()) {
    nimbo::setHost(this);
}

RecordingHost::~RecordingHost() {
    nimbo::setHost(previous_);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<RecordingHost::Call> RecordingHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordingHost::Call> RecordingHost::callsNamed(const std::string& name) const {
    std::vector<Call> found;
    // Loops over a snapshot, so calls recorded meanwhile are not seen and the mutex is free during
    // the comparison.
    for (const Call& call : calls())
        if (call.name == name)
            found.push_back(call);
    return found;
}

// The three onEvent overloads share one call name and put the event's name first, so at(0) finds
// it whichever was used.
std::vector<std::string> RecordingHost::events() const {
    std::vector<std::string> names;
    for (const Call& call : callsNamed("onEvent"))
        names.push_back(call.args.at(0));
    return names;
}

// Counts exact matches of the name; keys and values sent with the event play no part.
int RecordingHost::countEvents(const std::string& name) const {
    const std::vector<std::string> names = events();
    return int(std::count(names.begin(), names.end(), name));
}

// Forgets the calls only. Scripted answers stay, so a test can clear after its set-up and check
// just what follows.
void RecordingHost::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void RecordingHost::setText(const std::string& operation, const std::string& value) {
    std::lock_guard lock(mutex_);
    texts_[operation] = value;
}

void RecordingHost::setIntConfig(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    intConfig_[key] = value;
}

// The key is the archive and entry together, so equal entry names in two archives stay apart.
// Setting the same pair again replaces its bytes.
void RecordingHost::setZipEntry(const std::string& archive, const std::string& entry,
                                std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    zipEntries_[{archive, entry}] = std::move(bytes);
}

// Ready kinds are kept as a set: setting one twice changes nothing, and erasing one that is absent
// does no harm.
void RecordingHost::setAdReady(int kind, bool ready) {
    std::lock_guard lock(mutex_);
    if (ready)
        readyAds_.insert(kind);
    else
        readyAds_.erase(kind);
}

void RecordingHost::setSharePlatforms(std::vector<int> platforms) {
    std::lock_guard lock(mutex_);
    sharePlatforms_ = std::move(platforms);
}

void RecordingHost::setLoginPlatform(int platform) {
    std::lock_guard lock(mutex_);
    loginPlatform_ = platform;
}

void RecordingHost::setFacebookEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    facebookEnabled_ = enabled;
}

void RecordingHost::setBannerEnabled(bool enabled, float height) {
    std::lock_guard lock(mutex_);
    bannerEnabled_ = enabled;
    bannerHeight_ = height;
}

// Takes its arguments by value so that they can be moved into the list. The lock ends with this
// method, which lets callers lock again for their answer.
void RecordingHost::record(std::string name, std::vector<std::string> args) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(name), std::move(args)});
}

// Serves the plain text getters. The question is recorded even when no answer was scripted, in
// which case the result is an empty string.
std::string RecordingHost::text(const std::string& operation) {
    record(operation);
    std::lock_guard lock(mutex_);
    auto it = texts_.find(operation);
    return it == texts_.end() ? std::string() : it->second;
}

void RecordingHost::onEvent(const std::string& name) {
    record("onEvent", {name});
}

void RecordingHost::onEvent(const std::string& name, const std::string& key, const std::string& value) {
    record("onEvent", {name, key, value});
}

// Flattens the pairs behind the name: "a" with {"k", "v"} is recorded as {"a", "k", "v"}, just as
// the key and value overload records it.
void RecordingHost::onEvent(const std::string& name, const std::vector<std::string>& pairs) {
    std::vector<std::string> args{name};
    args.insert(args.end(), pairs.begin(), pairs.end());
    record("onEvent", std::move(args));
}

void RecordingHost::onScreenView(const std::string& name) {
    record("onScreenView", {name});
}
void RecordingHost::beginLevel(int id) {
    record("beginLevel", {std::to_string(id)});
}
void RecordingHost::finishLevel(int id) {
    record("finishLevel", {std::to_string(id)});
}
void RecordingHost::failLevel(int id) {
    record("failLevel", {std::to_string(id)});
}

void RecordingHost::useItem(const std::string& name, int count, int price) {
    record("useItem", {name, std::to_string(count), std::to_string(price)});
}

// The fallback is recorded too, so a test can check which default the game asked with. A scripted
// value wins over it, even when that value is 0.
int RecordingHost::getIntConfig(const std::string& key, int fallback) {
    record("getIntConfig", {key, std::to_string(fallback)});
    std::lock_guard lock(mutex_);
    auto it = intConfig_.find(key);
    return it == intConfig_.end() ? fallback : it->second;
}

void RecordingHost::openLink(const std::string& url) {
    record("openLink", {url});
}
void RecordingHost::sendFeedback() {
    record("sendFeedback");
}
void RecordingHost::rateApp() {
    record("rateApp");
}
void RecordingHost::exit() {
    record("exit");
}
void RecordingHost::copyToClipboard(const std::string& text) {
    record("copyToClipboard", {text});
}

void RecordingHost::scheduleNotification(int id, int delaySeconds, const std::string& title,
                                         const std::string& body) {
    record("scheduleNotification", {std::to_string(id), std::to_string(delaySeconds), title, body});
}

void RecordingHost::cancelNotification(int id) {
    record("cancelNotification", {std::to_string(id)});
}

// Gives the single platform 99 until a test sets another list.
std::vector<int> RecordingHost::getSharePlatforms() {
    record("getSharePlatforms");
    std::lock_guard lock(mutex_);
    return sharePlatforms_;
}

void RecordingHost::share(int platform, const std::string& title, const std::string& message,
                          const std::string& imagePath, const std::string& link) {
    record("share", {std::to_string(platform), title, message, imagePath, link});
}

int RecordingHost::getLoginPlatform() {
    record("getLoginPlatform");
    std::lock_guard lock(mutex_);
    return loginPlatform_;
}

bool RecordingHost::isFacebookEnabled() {
    record("isFacebookEnabled");
    std::lock_guard lock(mutex_);
    return facebookEnabled_;
}

void RecordingHost::loginFacebook() {
    record("loginFacebook");
}
void RecordingHost::loginQQ() {
    record("loginQQ");
}

// An entry that was not scripted reads as empty bytes, which the caller cannot tell from an entry
// scripted as empty.
std::vector<uint8_t> RecordingHost::readZipEntry(const std::string& archive, const std::string& entry) {
    record("readZipEntry", {archive, entry});
    std::lock_guard lock(mutex_);
    auto it = zipEntries_.find({archive, entry});
    return it == zipEntries_.end() ? std::vector<uint8_t>() : it->second;
}

void RecordingHost::initAd() {
    record("initAd");
}

// A kind is not ready until setAdReady puts it in the set, so by default no ad can be shown.
bool RecordingHost::isAdReady(int kind) {
    record("isAdReady", {std::to_string(kind)});
    std::lock_guard lock(mutex_);
    return readyAds_.count(kind) > 0;
}

void RecordingHost::showAd(int kind) {
    record("showAd", {std::to_string(kind)});
}

bool RecordingHost::isBannerEnabled() {
    record("isBannerEnabled");
    std::lock_guard lock(mutex_);
    return bannerEnabled_;
}

void RecordingHost::showBannerAd() {
    record("showBannerAd");
}
void RecordingHost::hideBannerAd() {
    record("hideBannerAd");
}

float RecordingHost::getBannerHeight() {
    record("getBannerHeight");
    std::lock_guard lock(mutex_);
    return bannerHeight_;
}

// Runs the callbacks one after another on the calling thread. Closing is reported in both cases,
// so only the completed call in between tells a full view from one broken off.
void answerRewardVideo(bool toTheEnd) {
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(0);
    if (toTheEnd)
        Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(0);
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0);
}

} // namespace testsupport
