#include "game/online/NetworkUtils.h"

#include "game/base/BuildConfig.h"
#include "game/online/AccountManager.h"

#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <utility>

namespace game {
namespace {

const char* const kAdminPrefix = "admin/";

// The API base URL, or empty when none is configured: then no URL counts as lying under it.
const std::string& apiBaseUrl() {
    return nimbo::BuildConfig::shared().apiBaseUrl;
}

bool isUnderApiBase(const std::string& url) {
    const std::string& base = apiBaseUrl();
    return !base.empty() && hasPrefix(url, base);
}

// The session token a request to `url` carries (empty for none), and whether it is the player's own.
struct Session {
    std::string token;
    bool player = false;
};

Session sessionFor(const std::string& url) {
    if (!isUnderApiBase(url))
        return {};
    // Only what follows the base decides: a share code such as "badminton" in "levels/code/..." is no
    // administrator path.
    bool adminPath = hasPrefix(std::string_view(url).substr(apiBaseUrl().size()), kAdminPrefix);
    const std::string& adminToken = nimbo::BuildConfig::shared().adminToken;
    if (adminPath && !adminToken.empty())
        return {adminToken, false};
    return {AccountManager::getInstance()->getToken(), true};
}

// `sentToken` is the player's session token the request carried, empty when it carried none.
void complete(const NetworkUtils::Callback& callback, const std::string& sentToken,
              const eng::HttpResponse& response) {
    if (!response.received()) {
        if (callback)
            callback(false, std::string());
        return;
    }
    // A 403 is the server rejecting the session the request was sent with. Only that session ends: a 403
    // from another host, to the administrator token, or to the token of an account the player has left
    // since the request went out leaves the player signed in.
    if (response.status == 403 && !sentToken.empty() &&
        sentToken == AccountManager::getInstance()->getToken())
        AccountManager::getInstance()->signOut();
    if (callback)
        callback(response.status == 200, response.body);
}

void send(eng::HttpMethod method, const std::string& path, std::vector<std::string> extraHeaders,
          std::string body, NetworkUtils::Callback callback) {
    eng::HttpRequest request;
    request.url = NetworkUtils::urlFor(path);
    request.method = method;
    request.headers = NetworkUtils::headersFor(path);
    for (auto& header : extraHeaders)
        request.headers.push_back(std::move(header));
    request.body = std::move(body);
    Session session = sessionFor(request.url);
    std::string sentToken = session.player ? std::move(session.token) : std::string();
    request.callback = [callback = std::move(callback), sentToken](const eng::HttpResponse& response) {
        complete(callback, sentToken, response);
    };
    NetworkUtils::client().send(std::move(request));
}

void postBody(const std::string& path, std::string body, const char* contentType,
              NetworkUtils::Callback callback) {
    std::vector<std::string> headers{std::string("Content-Type:") + contentType,
                                     "Content-Length:" + std::to_string(body.size())};
    send(eng::HttpMethod::kPost, path, std::move(headers), std::move(body), std::move(callback));
}

} // namespace

bool hasPrefix(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

namespace {

void limitTotalTime(eng::HttpClient& client) {
    eng::HttpSettings settings = client.getSettings();
    settings.totalTimeout = NetworkUtils::kTotalTimeoutSeconds;
    settings.connectTimeout = std::min(settings.connectTimeout, NetworkUtils::kTotalTimeoutSeconds);
    client.setSettings(settings);
}

} // namespace

eng::HttpClient& NetworkUtils::client() {
    static eng::HttpClient& shared = [] () -> eng::HttpClient& {
        eng::HttpClient& c = eng::HttpClient::getInstance();
        limitTotalTime(c);
        return c;
    }();
    return shared;
}

eng::HttpClient& NetworkUtils::promotionClient() {
    static eng::HttpClient* own = [] {
        auto* c = new eng::HttpClient(); // kept for the whole process, like the shared one
        limitTotalTime(*c);
        return c;
    }();
    return *own;
}

std::string NetworkUtils::urlFor(const std::string& path) {
    return hasPrefix(path, "http") ? path : apiBaseUrl() + path;
}

std::vector<std::string> NetworkUtils::headersFor(const std::string& path) {
    std::vector<std::string> headers{"Accept-Encoding:gzip"};
    Session session = sessionFor(urlFor(path));
    if (!session.token.empty())
        headers.push_back(kSessionHeader + session.token);
    return headers;
}

void NetworkUtils::GET(const std::string& path, Callback callback) {
    send(eng::HttpMethod::kGet, path, {}, {}, std::move(callback));
}

void NetworkUtils::POST(const std::string& path, const nlohmann::json& json, Callback callback) {
    if (json.empty()) {
        send(eng::HttpMethod::kPost, path, {}, {}, std::move(callback));
        return;
    }
    // Compact, raw UTF-8; a text that is not valid UTF-8 is sent with replacement characters instead of
    // failing the request.
    std::string body = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    postBody(path, std::move(body), "application/json", std::move(callback));
}

void NetworkUtils::POST(const std::string& path, const std::vector<uint8_t>* data, Callback callback) {
    if (!data) {
        send(eng::HttpMethod::kPost, path, {}, {}, std::move(callback));
        return;
    }
    postBody(path, std::string(data->begin(), data->end()), "application/octet-stream", std::move(callback));
}

void NetworkUtils::DELETE(const std::string& path, Callback callback) {
    send(eng::HttpMethod::kDelete, path, {}, {}, std::move(callback));
}

std::string NetworkUtils::escapePathSegment(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == '~';
        if (unreserved) {
            escaped.push_back(char(c));
        } else {
            escaped.push_back('%');
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 15]);
        }
    }
    return escaped;
}

} // namespace game
