#pragma once

// An HTTPS server on 127.0.0.1 whose certificate nobody trusts: a fresh self-signed one made with the
// openssl tool. A client that verifies TLS peers must refuse it. Built on cpp-httplib's SSLServer.
//
//   testsupport::SelfSignedTlsServer server;
//   ASSERT_TRUE(server.running());
//   client.send({.url = server.url("/"), ...});   // must fail; server.requestCount() stays 0

#include "tests/support/TempDir.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace testsupport {

class SelfSignedTlsServer {
public:
    SelfSignedTlsServer();
    ~SelfSignedTlsServer();
    SelfSignedTlsServer(const SelfSignedTlsServer&) = delete;
    SelfSignedTlsServer& operator=(const SelfSignedTlsServer&) = delete;

    // False when the certificate could not be made or the port not bound.
    bool running() const { return port_ > 0; }
    // "https://127.0.0.1:PORT" + target.
    std::string url(const std::string& target) const;
    // Requests that reached a handler (every path answers 200 "secret").
    int requestCount() const { return requests_.load(); }

private:
    TempDir dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
};

} // namespace testsupport
