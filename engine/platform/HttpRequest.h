#pragma once

#include "engine/platform/HttpResponse.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class HttpMethod { kGet, kPost, kDelete };

// One request for the HttpClient. Headers are "Name:value" strings, sent in the order given after the
// transport's own (Host, Accept). A header holding a line break is refused: the request fails without
// being sent.
struct HttpRequest {
    std::string url;
    HttpMethod method = HttpMethod::kGet;
    std::vector<std::string> headers;
    // Bytes sent as the body (POST; also allowed with DELETE). Empty = no body.
    std::string body;
    // Handed back in the response; the client never reads it.
    std::string tag;
    // Runs once on the main thread with the outcome; may be empty (the reply is dropped).
    std::function<void(const HttpResponse&)> callback;
};

const char* methodName(HttpMethod method);

} // namespace eng
