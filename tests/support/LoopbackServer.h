#pragma once

// A real HTTP/1.1 server on 127.0.0.1, for tests that talk to the network (label `net`): the engine's
// HTTP client and downloader, the game's server client, and tests of anything that speaks HTTP.
//
//   testsupport::LoopbackServer server;                       // listening on a free port at once
//   server.on("GET", "/levels/42", [](const testsupport::RecordedRequest& request) {
//       return testsupport::LoopbackReply::json(200, R"({"id":42})");
//   });
//   client.send({.url = server.url("/levels/42?x=1"), ...});
//   ...
//   auto seen = server.requests();   // method, target, headers in arrival order, body bytes
//
// Handlers are chosen by method and path (the target without its query); a request no handler takes
// gets 404 "no handler". Handlers run on the connection's own thread, so a slow or stalled reply holds
// up nothing else. A reply can be delayed, gzip-encoded, stalled (no answer until the server stops) or
// cut (the full length announced, part of the body sent, the connection closed). Every reply closes its
// connection.
//
// The server records each request before its handler runs, so a stalled request is recorded too. The
// parser is our own (not cpp-httplib's) because tests check the header fields in the order they arrived,
// which cpp-httplib's sorted header map does not keep.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
    std::string method; // "GET", "POST", ...
    std::string target; // path and query as sent: "/levels/42?x=1"
    std::string path;   // "/levels/42"
    std::string query;  // "x=1" (without the "?"); empty when there is none
    HeaderList headers; // in arrival order, names and values as sent (values without surrounding blanks)
    std::string body;   // the body bytes

    // The first header of that name, ignoring case; empty when there is none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The header names in arrival order.
    std::vector<std::string> headerNames() const;
};

struct LoopbackReply {
    int status = 200;
    HeaderList headers; // sent as given; Content-Length and Connection are added
    std::string body;
    bool gzip = false;       // send the body gzip-encoded with "Content-Encoding: gzip"
    double delaySeconds = 0; // wait this long before answering
    bool stall = false;      // never answer; the connection stays open until the server stops
    long cutAfterBytes = -1; // >= 0: announce the whole body, send only this many bytes, then close

    static LoopbackReply text(int status, std::string body);
    static LoopbackReply json(int status, std::string body);
};

class LoopbackServer {
public:
    using Handler = std::function<LoopbackReply(const RecordedRequest&)>;

    // Binds 127.0.0.1 on a free port and starts listening.
    LoopbackServer();
    // Stops: stalled replies end, every connection is closed and every thread joined.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" + target.
    std::string url(const std::string& target) const;

    // The handler for one method and path; a later one for the same pair replaces it.
    void on(const std::string& method, const std::string& path, Handler handler);
    // The handler for whatever no other handler takes (default: 404 "no handler").
    void onAny(Handler handler);

    // Every request received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    // Waits up to `timeoutSeconds` until `count` requests have arrived; false on time-out.
    bool waitForRequests(size_t count, double timeoutSeconds = 10) const;

    // Stops early (the destructor does it otherwise).
    void stop();

    // A port on 127.0.0.1 where nothing listens (bound once and released), for refused connections.
    static int unusedPort();

private:
    void acceptLoop();
    void serve(int fd);
    LoopbackReply dispatch(const RecordedRequest& request);
    // Sleeps up to `seconds`; returns false when the server stopped meanwhile.
    bool waitOrStop(double seconds);

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    Handler fallback_;
    std::vector<RecordedRequest> requests_;
    std::vector<int> openFds_;
    std::vector<std::thread> connections_;
    std::thread acceptThread_;
};

} // namespace testsupport
