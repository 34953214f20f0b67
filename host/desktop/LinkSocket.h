#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// One game per data directory takes the links of later launches: the running game listens on the Unix
// socket "link.sock" in its data directory (readable and writable by its user only), and a later
// `tessaly --url URL` with the same data directory hands its link over (one line) instead of starting a
// second game. The running game reads the links on its main thread (`poll`, every frame) and gives each
// to the handler; a connection that sends nothing complete within two seconds, or more than
// kMaxLinkBytes, is dropped.
class LinkSocket {
public:
    static constexpr const char* kFileName = "link.sock";
    static constexpr size_t kMaxLinkBytes = 8192;

    enum class Handoff { kDelivered, kNoGame, kFailed };

    // Sends `url` to the game listening in `dataDir` (ending in a slash). kNoGame when none listens
    // there (no socket, or a socket left by a game that ended).
    static Handoff sendToRunningGame(const std::string& dataDir, const std::string& url);

    LinkSocket() = default;
    ~LinkSocket();
    LinkSocket(const LinkSocket&) = delete;
    LinkSocket& operator=(const LinkSocket&) = delete;

    // Starts listening in `dataDir`; a socket file that no game answers on is replaced. False (logged)
    // when another game listens there already or the socket cannot be made.
    bool listen(const std::string& dataDir, std::function<void(const std::string& url)> handler);
    // Accepts waiting connections and hands on every complete link. Never blocks.
    void poll();
    void close();
    bool isListening() const { return fd_ >= 0; }

private:
    struct Connection {
        int fd = -1;
        std::string data;
        int64_t openedNanos = 0;
    };

    int fd_ = -1;
    std::string path_;
    std::function<void(const std::string&)> handler_;
    std::vector<Connection> connections_;
};

} // namespace desktop
