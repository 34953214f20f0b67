/*
 * Fetches one house advertisement per launch and shows it once its picture is on disk. load()
 * sends the login request, the reply's advertisement goes into the shared state, and the loadImage
 * hook then supplies the local path. showIfReady() may come before or after that: when it is early
 * it leaves a flag, and the finished download shows the dialog. A guid in a successful reply is
 * stored and sent with later requests.
 */
#include "game/economy/KPQAd.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/bridge/Nimbo.h"
#include "game/online/NetworkUtils.h"

#include <cctype>
#include <string>
#include <utility>

namespace game {

namespace {

// The guid has three states: unset means the file was not read yet, empty means there is none, and
// anything else is sent to the server.
struct PromotionState {
    std::optional<std::string> guid; // read from the file on first use
    std::optional<KPQAdInfo> current;
    bool loadStarted = false;
    bool showWhenReady = false;
};

// Kept apart from PromotionState, so reset() leaves the installed hooks in place.
KPQAd::Hooks& hooks() {
    static KPQAd::Hooks installed;
    return installed;
}

PromotionState& state() {
    static PromotionState promotion;
    return promotion;
}

std::string guidPath() {
    return eng::FileUtils::getInstance().writablePathFor(KPQAd::kGuidFile);
}

// Memory and file change together, so getGuid() need not read the file again.
void storeGuid(const std::string& guid) {
    state().guid = guid;
    eng::FileUtils::getInstance().writeText(guidPath(), guid);
}

void forgetGuid() {
    // An empty string, not an unset value, so getGuid() does not go back to the file.
    state().guid = std::string();
    eng::FileUtils::getInstance().remove(guidPath());
}

// Trailing slashes of the configured base are dropped, so "login" always follows as "/api/login"
// with a single slash in front.
std::string requestUrl(const std::string& name) {
    std::string base = nimbo::BuildConfig::shared().promotionServerUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/api/" + name;
}

} // namespace

void KPQAdInfo::readJson(const nlohmann::json& json) {
    opt(json, "id", id);
    opt(json, "img", img);
    opt(json, "url", url);
}

// Reads the file once; when no text comes back, the empty result is remembered as well. The
// reference points into the shared state and changes when a reply brings a new guid.
const std::string& KPQAd::getGuid() {
    auto& guid = state().guid;
    if (!guid)
        guid = eng::FileUtils::getInstance().readText(guidPath()).value_or("");
    return *guid;
}

// With a guid a short body is enough; without one the request describes the device and the
// package.
nlohmann::json KPQAd::loginBody() {
    if (!getGuid().empty()) {
        return {{"version", nimbo::getVersion()},
                {"build", nimbo::getBuild()},
                {"lang", Settings::getLang() == kLanguageChinese ? "zh" : "en"}};
    }
    return {{"ch", nimbo::getChannel()},      {"platform", 1},
            {"model", nimbo::getModel()},     {"os", nimbo::getOsVersion()},
            {"idfa", nimbo::getIdfa()},       {"pkg", nimbo::getPackage()},
            {"version", nimbo::getVersion()}, {"build", nimbo::getBuild()}};
}

// Reports every failure as false with a null JSON value, and accepts an empty callback. An empty
// body leaves the request's method at its default.
void KPQAd::sendRequest(const std::string& name, const std::string& body, Callback callback) {
    // A build without a promotion server shows no house advertisement.
    if (nimbo::BuildConfig::shared().promotionServerUrl.empty()) {
        if (callback)
            callback(false, nullptr);
        return;
    }
    eng::HttpRequest request;
    request.url = requestUrl(name);
    if (!getGuid().empty())
        request.headers.push_back("X-KPQ-GUID:" + getGuid());
    if (!body.empty()) {
        request.method = eng::HttpMethod::kPost;
        request.headers.push_back("Content-Type:application/json");
        request.headers.push_back("Content-Length:" + std::to_string(body.size()));
        request.body = body;
    }
    // The callback moves into the response handler, because the answer may arrive after this
    // function has returned.
    request.callback = [callback = std::move(callback)](const eng::HttpResponse& response) {
        auto fail = [&callback] {
            if (callback)
                callback(false, nullptr);
        };
        // The server refused the guid. Forgetting it makes the next request go out without the
        // header and the next login body carry the full description.
        if (response.status == 401) {
            forgetGuid();
            return fail();
        }
        if (!response.received() || response.status != 200)
            return fail();
        nlohmann::json reply = eng::readJson(response.body);
        if (reply.is_discarded()) {
            eng::logWarning("failed to parse rsp");
            return fail();
        }
        // Stored before the callback runs, so a request sent from the callback already carries the
        // new guid.
        std::string guid;
        if (opt(reply, "guid", guid) && !guid.empty())
            storeGuid(guid);
        if (callback)
            callback(true, reply);
    };
    NetworkUtils::promotionClient().send(std::move(request));
}

void KPQAd::load() {
    // Once per launch: a failure leaves the run without an advertisement rather than asking again.
    if (state().loadStarted)
        return;
    // Set before the request is sent, so a second load() while the first is under way does
    // nothing.
    state().loadStarted = true;
    sendRequest("login", loginBody().dump(), [](bool ok, const nlohmann::json& reply) {
        if (!ok) {
            eng::logWarning("login failed");
            return;
        }
        auto ad = reply.find("ad");
        if (ad == reply.end() || !ad->is_object())
            return;
        KPQAdInfo info;
        info.readJson(*ad);
        // Kept even when no picture can be loaded; localPath is then empty and showIfReady() does
        // not open the dialog.
        state().current = info;
        if (info.img.empty() || !hooks().loadImage)
            return;
        // A copy for the callback, which may run after `info` is gone, to compare with the
        // advertisement current by then.
        const std::string img = info.img;
        hooks().loadImage(img, [img](bool loaded, const std::string& path) {
            auto& current = state().current;
            if (!current || current->img != img) // another launch's state (tests reset it)
                return;
            if (!loaded || path.empty()) {
                eng::logWarning("house ad: picture not downloaded");
                return;
            }
            // Must be set before showIfReady(), which treats an empty path as not ready.
            current->localPath = path;
            if (state().showWhenReady)
                showIfReady();
        });
    });
}

void KPQAd::showIfReady() {
    const auto& current = state().current;
    if (!current || current->localPath.empty()) {
        state().showWhenReady = true; // shown when the picture arrives
        return;
    }
    // Cleared before the dialog opens, so the request that waited is used up by this one showing.
    state().showWhenReady = false;
    if (hooks().showDialog)
        hooks().showDialog(*current);
}

namespace {

// For id 7 a click is sent as "_ad_click_7". No callback is passed, so a failed report is neither
// noticed nor repeated here.
void reportEvent(const char* kind, const KPQAdInfo& info) {
    const nlohmann::json body = {{"event", "_ad_" + std::string(kind) + "_" + std::to_string(info.id)}};
    KPQAd::sendRequest("event", body.dump(), nullptr);
}

} // namespace

void KPQAd::reportImpression(const KPQAdInfo& info) {
    reportEvent("impression", info);
}

void KPQAd::reportClick(const KPQAdInfo& info) {
    reportEvent("click", info);
}

bool KPQAd::isWebLink(const std::string& url) {
    auto startsWith = [&url](const char* prefix) {
        const size_t length = std::char_traits<char>::length(prefix);
        if (url.size() <= length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i])
                return false;
        return true;
    };
    if (url.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    return startsWith("http://") || startsWith("https://");
}

KPQAd::Hooks KPQAd::installHooks(Hooks installed) {
    std::swap(hooks(), installed);
    return installed;
}

bool KPQAd::isShowWhenReady() {
    return state().showWhenReady;
}

const std::optional<KPQAdInfo>& KPQAd::getCurrent() {
    return state().current;
}

// Forgets the guid in memory but not the file, so the next getGuid() reads it again, and load()
// may run once more.
void KPQAd::reset() {
    state() = PromotionState();
}

} // namespace game
