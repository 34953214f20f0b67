#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class HttpClient;
}

namespace game {

// True when `text` is at least as long as `start` and begins with it.
bool hasPrefix(std::string_view text, std::string_view start);

// The single gateway to the game server's JSON API. A path relative to the API base URL (no leading
// slash: "levels/42/like") or an absolute URL beginning with "http" becomes one request for the engine's
// HTTP client, which sends requests one at a time in the order given; each completion runs later on the
// main thread, exactly once, in that same order.
//
// Headers, in order: "Accept-Encoding:gzip"; then the session header "X-KPQ-SESSION-TOKEN:" with
//  - the administrator token, for a path beginning with "admin/" under the API base URL when a token is
//    configured (only the administrator build has one);
//  - otherwise the player's session token, when there is one and the URL lies under the API base URL;
//  - otherwise nothing, so an absolute URL to another host never carries a token;
// then, for a POST with a body, "Content-Type:..." and "Content-Length:%d".
//
// The completion gets (true, body) for a 200 reply, (false, body) for any other status and (false, "")
// when no reply arrived. A 403 means the server rejected the session: when the request carried the
// player's session token and it is still the player's, the player is signed out before the callback runs
// (a 403 from another host, to the administrator token or to a session already left ends nothing). A
// callback may be empty; the request is still sent.
class NetworkUtils {
public:
    using Callback = std::function<void(bool ok, const std::string& body)>;

    static constexpr const char* kSessionHeader = "X-KPQ-SESSION-TOKEN:";
    // Requests run one at a time, so one the server never answers holds back all that follow: each has
    // this long in all (connection included) before it fails, a wait a player sits out.
    static constexpr double kTotalTimeoutSeconds = 10.0;

    // The client of the game server's requests (one worker, completions in the order issued), with the
    // time-out above.
    static eng::HttpClient& client();
    // The promotion server's client: a worker of its own, so that neither server's silence delays the
    // other's requests; the same time-out.
    static eng::HttpClient& promotionClient();

    static void GET(const std::string& path, Callback callback);
    // A JSON body unless `json` is empty (null, {} or []): then no body and no content headers.
    static void POST(const std::string& path, const nlohmann::json& json, Callback callback);
    // A raw body unless `data` is null (the like, unlike and report actions): then no body and no
    // content headers.
    static void POST(const std::string& path, const std::vector<uint8_t>* data, Callback callback);
    static void DELETE(const std::string& path, Callback callback);

    // Percent-encodes every byte of `text` but letters, digits, "-", "_" and "~", so outside text put
    // into a path ("levels/code/" + code) stays one segment of that path: "/", "?", "#" and the dots of
    // "." and ".." are encoded too. The caller refuses an empty text, which would name another path.
    static std::string escapePathSegment(std::string_view text);

    // The URL a path is sent to: an absolute one unchanged, a relative one after the API base URL.
    static std::string urlFor(const std::string& path);
    // The header list of a request to `path`, up to and including the session header.
    static std::vector<std::string> headersFor(const std::string& path);
};

} // namespace game
