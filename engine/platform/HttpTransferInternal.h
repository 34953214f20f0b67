#pragma once

#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/HttpSettings.h"

#include <atomic>
#include <string>

namespace eng {

// The libcurl side of the HTTP client and the downloader: one easy handle, reused for the transfers of
// one worker thread so that connections are kept. Internal to the engine.
class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Sends the request and waits for the reply. `cancel` becoming true aborts the transfer.
    // The request's callback and tag are not used here.
    HttpResponse perform(const HttpRequest& request, const HttpSettings& settings,
                         const std::atomic<bool>& cancel);

    // Only https, and plain http to a loopback address (127.0.0.0/8, ::1, localhost). Fills `error` when
    // the URL is refused.
    static bool isAllowedUrl(const std::string& url, std::string& error);

    // Scheme and host of a URL, for log lines (paths and queries may carry tokens).
    static std::string describe(const std::string& url);

    // Sets up libcurl once per process; call from the main thread before the first transfer.
    static void initGlobal();

private:
    void* curl_ = nullptr;
};

} // namespace eng
