#pragma once

#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpSettings.h"
#include "engine/platform/WorkerThread.h"

#include <functional>
#include <memory>
#include <mutex>

namespace eng {

class HttpTransfer;

// The HTTP client (libcurl): requests are sent one at a time, in the order given, from one worker
// thread, and each request's callback runs on the main thread in that same order.
//
// Rules of the transport: GET, POST and DELETE; the request's headers in order; gzip (and the other
// encodings libcurl knows) announced and decoded; TLS peers verified; plain http only to loopback
// addresses (any other http URL fails with an error response); redirects are not followed (a 3xx
// reply reaches the caller as it is); a reply body over the limit fails. Timeouts and the limit are
// settings, read when a request is sent.
//
// At shutdown queued requests are dropped and a running one is aborted; their callbacks do not run.
class HttpClient {
public:
    static HttpClient& getInstance();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request. Main thread (any thread is safe; order is the order of the calls).
    void send(HttpRequest request);

    // Stands between send() and the network (a recorded or replayed run): sees every request first and
    // returns true to send it on (its callback possibly wrapped), or false when it answers the request
    // itself. Main thread; unset, every request goes out.
    using Tap = std::function<bool(HttpRequest& request)>;
    void setTap(Tap tap);

    void setSettings(const HttpSettings& settings);
    HttpSettings getSettings() const;
    void setTimeouts(double connectSeconds, double totalSeconds);

    // Blocks until every request sent so far has completed and posted its callback.
    void waitUntilIdle() { worker_.waitUntilIdle(); }
    void stop() { worker_.stop(); }

private:
    mutable std::mutex mutex_;
    HttpSettings settings_;
    Tap tap_;
    std::unique_ptr<HttpTransfer> transfer_; // used only on the worker
    WorkerThread worker_;                    // last: stopped and joined before the transfer goes
};

} // namespace eng
