/*
 * Passes links between processes over a Unix stream socket whose file lies in the data directory.
 * The sending side connects, writes one line and closes; the listening side accepts and reads
 * without blocking whenever poll() is called, keeping unfinished bytes per connection between
 * calls. poll() does nothing until listen() has succeeded, and close() undoes listen() by dropping
 * the connections, the socket file and the handler.
 */
#include "host/desktop/LinkSocket.h"

#include "engine/base/Clock.h"
#include "engine/base/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace desktop {
namespace {

constexpr int64_t kConnectionNanos = 2'000'000'000;

bool socketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating NUL must fit too, hence `>=`: with a 108-byte sun_path a path of 107 bytes
    // passes and one of 108 is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to `path`, or -1 with errno set.
int connectTo(const std::string& path) {
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, and sendToRunningGame() picks its result from connect's
        // error.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, so the loop goes on from `sent`. MSG_NOSIGNAL turns
        // a closed peer into an EPIPE error; without it SIGPIPE would by default end the process.
        ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

} // namespace

LinkSocket::Handoff LinkSocket::sendToRunningGame(const std::string& dataDir, const std::string& url) {
    // The receiver ends a link at the first newline, so "a\nb" would arrive as "a"; such a link is
    // refused before connecting.
    if (url.size() > kMaxLinkBytes || url.find('\n') != std::string::npos)
        return Handoff::kFailed;
    int fd = connectTo(dataDir + kFileName);
    // ENAMETOOLONG counts as no game because listen() refuses the same path, so none can be
    // listening there.
    if (fd < 0)
        return errno == ENOENT || errno == ECONNREFUSED || errno == ENAMETOOLONG ? Handoff::kNoGame : Handoff::kFailed;
    bool ok = sendAll(fd, url + "\n");
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return ok ? Handoff::kDelivered : Handoff::kFailed;
}

LinkSocket::~LinkSocket() {
    close();
}

bool LinkSocket::listen(const std::string& dataDir, std::function<void(const std::string&)> handler) {
    close();
    const std::string path = dataDir + kFileName;
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        eng::logWarning("links: the data directory's path is too long for a socket");
        return false;
    }
    // A game that answers this probe sees a connection that ends without data, which its poll()
    // drops without calling the handler.
    int probe = connectTo(path);
    if (probe >= 0) {
        ::close(probe);
        eng::logWarning("links: another game listens in this data directory");
        return false;
    }
    // Nobody answers: a socket left by a game that ended.
    struct stat info;
    // lstat does not follow a symbolic link, so a link at this path counts as not a socket and is
    // left in place.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            eng::logWarning("links: %s is not a socket; links from later launches are not taken", kFileName);
            return false;
        }
        ::unlink(path.c_str());
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // bind creates the file, so the mask must be set before it: 0777 & ~0177 gives 0600. The mask
    // belongs to the whole process and is put back at once.
    const mode_t previous = ::umask(0177); // the socket file: rw for its user only
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        eng::logWarning("links: cannot listen on %s: %s", kFileName, std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Set only once everything has worked: after a failure fd_ stays -1, and close() then leaves
    // the path alone.
    fd_ = fd;
    path_ = path;
    handler_ = std::move(handler);
    return true;
}

void LinkSocket::poll() {
    if (fd_ < 0)
        return;
    for (;;) {
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            break;
        connections_.push_back({client, {}, eng::Clock::monotonicNanos()});
    }
    const int64_t now = eng::Clock::monotonicNanos();
    // Links are gathered first and handed on after the loop, so no handler runs while `it` points
    // into connections_.
    std::vector<std::string> links;
    for (auto it = connections_.begin(); it != connections_.end();) {
        bool done = false;
        char buffer[1024];
        for (;;) {
            ssize_t n = ::recv(it->fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                it->data.append(buffer, size_t(n));
                // The extra byte is the newline: 8192 bytes and "\n" make 8193, which passes. At
                // 8194 the connection is dropped, and clearing the data keeps any part of it from
                // being taken as a link.
                if (it->data.size() > kMaxLinkBytes + 1) {
                    done = true;
                    it->data.clear();
                    break;
                }
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n < 0 && errno == EINTR)
                continue;
            done = true; // end of the stream, or an error
            break;
        }
        const size_t newline = it->data.find('\n');
        // Only the first line counts; bytes after it go with the connection.
        if (newline != std::string::npos) {
            links.push_back(it->data.substr(0, newline));
            done = true;
        } else if (done && !it->data.empty() && it->data.size() <= kMaxLinkBytes) {
            links.push_back(it->data);
        }
        // The time runs from the accept, not from the last byte, so a slow trickle does not extend
        // it.
        if (!done && now - it->openedNanos > kConnectionNanos)
            done = true;
        if (done) {
            ::close(it->fd);
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
    for (const std::string& link : links)
        if (handler_ && !link.empty())
            handler_(link);
}

void LinkSocket::close() {
    for (Connection& connection : connections_)
        ::close(connection.fd);
    connections_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    fd_ = -1;
    path_.clear();
    handler_ = nullptr;
}

} // namespace desktop
