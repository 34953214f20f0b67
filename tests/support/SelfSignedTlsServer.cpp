/*
 * Makes a certificate with the openssl tool, serves HTTPS with it on a free loopback port and
 * counts the requests that get through. The constructor works in stages and returns at the first
 * failure, leaving port_ at 0, which is how running() learns of it.
 */
#include "tests/support/SelfSignedTlsServer.h"

#include <httplib.h>

#include <cstdlib>

namespace testsupport {

SelfSignedTlsServer::SelfSignedTlsServer() {
    std::string cert = (dir_.path() / "cert.pem").string();
    std::string key = (dir_.path() / "key.pem").string();
    // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one. The
    // address is also given as subjectAltName, where clients look for it.
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                          " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                          key + "' -out '" + cert + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return;
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!server_->is_valid())
        return;
    server_->Get(".*", [this](const httplib::Request&, httplib::Response& response) {
        // Handlers run on the server's threads while the test reads the count, hence the atomic.
        ++requests_;
        response.set_content("secret", "text/plain");
    });
    int port = server_->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return;
    port_ = port;
    // The socket already listens: connections wait in its backlog until the thread accepts them.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// stop() must come first: it ends the listening loop that join() waits for. After a failed start
// there may be no server or no thread, so each is checked.
SelfSignedTlsServer::~SelfSignedTlsServer() {
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
}

std::string SelfSignedTlsServer::url(const std::string& target) const {
    return "https://127.0.0.1:" + std::to_string(port_) + target;
}

} // namespace testsupport
