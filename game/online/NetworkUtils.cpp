#include "game/online/NetworkUtils.h"

#include "game/bridge/BuildConfig.h"
#include "game/online/AccountManager.h"

#include "engine/platform/HttpClient.h"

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

void complete(const NetworkUtils::Callback& callback, const eng::HttpResponse& response) {
    if (!response.received()) {
        if (callback)
            callback(false, std::string());
        return;
    }
    if (response.status == 403)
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
    request.callback = [callback = std::move(callback)](const eng::HttpResponse& response) {
        complete(callback, response);
    };
    eng::HttpClient::getInstance().send(std::move(request));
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

std::string NetworkUtils::urlFor(const std::string& path) {
    return hasPrefix(path, "http") ? path : apiBaseUrl() + path;
}

std::vector<std::string> NetworkUtils::headersFor(const std::string& path) {
    std::vector<std::string> headers{"Accept-Encoding:gzip"};
    std::string url = urlFor(path);
    if (!isUnderApiBase(url))
        return headers;
    // Only what follows the base decides: a share code such as "badminton" in "levels/code/..." is no
    // administrator path.
    bool adminPath = hasPrefix(std::string_view(url).substr(apiBaseUrl().size()), kAdminPrefix);
    const std::string& adminToken = nimbo::BuildConfig::shared().adminToken;
    if (adminPath && !adminToken.empty()) {
        headers.push_back(kSessionHeader + adminToken);
        return headers;
    }
    const std::string& token = AccountManager::getInstance()->getToken();
    if (!token.empty())
        headers.push_back(kSessionHeader + token);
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
