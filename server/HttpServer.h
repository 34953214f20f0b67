#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace server {

class AccessLog;
class Api;

// Serves the API over HTTP/1.1 with keep-alive, gzip replies for clients that ask for them and JSON error
// bodies for every request it refuses itself.
//
// One thread reads every connection without blocking: bytes are counted as they arrive, whatever the
// transfer encoding, and a request past a limit (line, header section, body) is answered at once (414,
// 431, 413) without reading the rest. A request must arrive whole within kRequestDeadline (else 408) and
// an idle keep-alive connection is closed after kIdleTimeout, so slow or silent clients hold no request
// thread. Whole requests go to `threads` request threads, which run the API and write the reply. A write
// holds no request thread while it waits for the database: its reply comes from the thread that
// committed it and is sent by a request thread already awake (one asleep is woken only when every other
// one sleeps), replies before new requests; the connection stays with its write until then, so a
// keep-alive client's requests are answered in order. Replies go out without Nagle's delay
// (TCP_NODELAY), since a reply is written whole in one go.
class HttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 256 * 1024;
    static constexpr size_t kMaxLineBytes = 8 * 1024;
    static constexpr size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr std::chrono::milliseconds kRequestDeadline{10000};
    static constexpr std::chrono::milliseconds kIdleTimeout{5000};
    static constexpr std::chrono::milliseconds kWriteTimeout{10000};
    static constexpr int kListenBacklog = 1024;
    static constexpr size_t kMaxConnections = 1000;

    struct Timeouts {
        std::chrono::milliseconds request = kRequestDeadline;
        std::chrono::milliseconds idle = kIdleTimeout;
    };

    HttpServer(Api& api, AccessLog* log, int threads = 8);
    ~HttpServer();

    // Tests shorten the deadlines; safe while serving, and taken at the reading thread's next round.
    void setTimeouts(Timeouts timeouts);

    // Binds and listens; port 0 takes a free port. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when serving could not start.
    bool run();
    // Stops accepting, lets the requests in progress finish their replies and makes run() return.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
