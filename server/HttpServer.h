#pragma once

#include <memory>
#include <string>

namespace server {

class AccessLog;
class Api;

// Serves the API over HTTP/1.1 with cpp-httplib: request bodies up to kMaxBodyBytes, gzip replies for
// clients that ask for them, JSON error bodies for every failure the library itself answers.
class HttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 256 * 1024;

    HttpServer(Api& api, AccessLog* log, int threads = 8);
    ~HttpServer();

    // Binds and listens; port 0 takes a free port. Returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when serving could not start.
    bool run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
