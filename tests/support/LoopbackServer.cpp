/*
 * Serves HTTP/1.1 over loopback sockets for tests. An accept thread starts one thread per
 * connection, which parses a single request, records it, asks dispatch for the reply, sends that
 * and closes the socket. Handlers, recorded requests, open descriptors and the stop flag are
 * shared under mutex_, and changed_ wakes both tests waiting for requests and connection threads
 * that are stalled or delayed. Shutdown depends on an order: raise the flag, end the accept
 * thread, then join the connection threads.
 */
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <strings.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace testsupport {
namespace {

// Once the buffer is larger than this and still lacks the marker, readUntil gives up.
constexpr size_t kMaxHead = 1024 * 1024;

// The sizes are compared first because strncasecmp looks at a.size() characters only: "Content"
// would otherwise match "Content-Type".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    // The cast matters because std::isspace is undefined for negative values, which bytes above
    // 0x7F become where char is signed.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

const char* reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

std::string gzipped(const std::string& data) {
    z_stream stream{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound gives an upper limit for the compressed size, so one deflate call with Z_FINISH
    // has enough room; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return, where SIGPIPE would end the test process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads from the connection into `buffer` until it holds at least `size` bytes; false at its end.
bool readAtLeast(int fd, std::string& buffer, size_t size) {
    char chunk[16 * 1024];
    while (buffer.size() < size) {
        // One recv can bring more than was asked for. The surplus stays in the buffer, so callers
        // must go by positions and not by the buffer's size.
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
    return true;
}

// Reads until `buffer` contains `marker` starting at or after `from`; returns its position or npos.
size_t readUntil(int fd, std::string& buffer, const std::string& marker, size_t from = 0) {
    for (;;) {
        size_t found = buffer.find(marker, from);
        if (found != std::string::npos)
            return found;
        // Asking for one byte more than is held waits for whatever arrives next. The search then
        // starts again at `from`, so a marker split across two reads is still found.
        if (buffer.size() > kMaxHead || !readAtLeast(fd, buffer, buffer.size() + 1))
            return std::string::npos;
    }
}

// `buffer` starts with the bytes that arrived along with the head, and `position` walks over it.
// For "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, the data starts at 3, and 3 + 5 + 2 = 10
// bytes are needed; "hello" is appended and the next size line starts at 10.
bool readChunkedBody(int fd, std::string& buffer, std::string& body) {
    size_t position = 0;
    for (;;) {
        size_t lineEnd = readUntil(fd, buffer, "\r\n", position);
        if (lineEnd == std::string::npos)
            return false;
        // The size is hexadecimal, and strtoul stops at the first other character, so an extension
        // after ";" is ignored.
        size_t size = std::strtoul(buffer.substr(position, lineEnd - position).c_str(), nullptr, 16);
        position = lineEnd + 2;
        if (size == 0)
            return readUntil(fd, buffer, "\r\n", position) != std::string::npos; // ends the trailer
        if (!readAtLeast(fd, buffer, position + size + 2))
            return false;
        body.append(buffer, position, size);
        position += size + 2;
    }
}

// Parses one request from the connection. False when the peer closed or sent something unreadable.
bool readRequest(int fd, RecordedRequest& request) {
    std::string buffer;
    size_t headEnd = readUntil(fd, buffer, "\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    std::string head = buffer.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // In "GET /levels/42?x=1 HTTP/1.1" the spaces are at 3 and 18, so the target is the 14
    // characters from 4. Its "?" at 10 then parts the path "/levels/42" from the query "x=1".
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t question = request.target.find('?');
    // Without a "?" the position is npos, and substr takes the whole target as the path.
    request.path = request.target.substr(0, question);
    request.query = question == std::string::npos ? "" : request.target.substr(question + 1);

    size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        size_t end = head.find("\r\n", position);
        // The head was cut before its blank line, so the last field has no line break of its own
        // and runs to the end.
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(position, end - position);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(line.substr(0, colon), trimmed(line.substr(colon + 1)));
        position = end + 2;
    }

    // Such a client may hold its body back until the interim answer arrives, so that answer has to
    // go out before the body is read.
    bool expectsContinue = sameName(request.header("Expect"), "100-continue");
    std::string rest = buffer.substr(headEnd + 4);
    if (sameName(request.header("Transfer-Encoding"), "chunked")) {
        if (expectsContinue && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25))
            return false;
        return readChunkedBody(fd, rest, request.body);
    }
    // A missing Content-Length yields an empty string, which strtoul reads as 0: the body is empty
    // and nothing more is read.
    size_t length = std::strtoul(request.header("Content-Length").c_str(), nullptr, 10);
    // Body bytes already in `rest` show that the client did not wait, so the interim answer is
    // left out.
    if (length > 0 && expectsContinue && rest.empty() && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25))
        return false;
    if (!readAtLeast(fd, rest, length))
        return false;
    request.body = rest.substr(0, length);
    return true;
}

} // namespace

// Empty also for a field sent without a value; hasHeader tells the two cases apart.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& field) { return sameName(field.first, name); });
}

std::vector<std::string> RecordedRequest::headerNames() const {
    std::vector<std::string> names;
    for (const auto& field : headers)
        names.push_back(field.first);
    return names;
}

LoopbackReply LoopbackReply::text(int status, std::string body) {
    LoopbackReply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    reply.body = std::move(body);
    return reply;
}

LoopbackReply LoopbackReply::json(int status, std::string body) {
    LoopbackReply reply = text(status, std::move(body));
    // Replaces the whole list that text() filled in, so that only one Content-Type is sent.
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

LoopbackServer::LoopbackServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below writes the chosen one back into
    // `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        // The socket had to be closed by hand, since the destructor does not run when the
        // constructor throws.
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    fallback_ = [](const RecordedRequest&) { return LoopbackReply::text(404, "no handler"); };
    // Started last, because the new thread and the handlers it leads to use the members set above.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    stop();
}

// Must not be called from a handler: it joins the connection threads, and a thread cannot join
// itself. A repeated call returns early once the accept thread has been joined.
void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !acceptThread_.joinable())
            return;
        stopping_ = true;
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR); // wakes a connection thread blocked in recv
    }
    changed_.notify_all();
    // With the accept thread gone no connection can be added, so the swap below takes all of the
    // remaining threads.
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    // Joined without holding the mutex, because serve() locks it to take its descriptor off the
    // list before it ends.
    for (auto& thread : connections)
        thread.join();
    // Closed only now, so the accept thread never polls a closed descriptor.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
    }
}

std::string LoopbackServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LoopbackServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[{method, path}] = std::move(handler);
}

void LoopbackServer::onAny(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

// Returns a copy, so a test can go through it while further requests arrive.
std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// `count` is the total since the server started, not the number after this call: with one request
// recorded, waiting for 2 needs one more.
bool LoopbackServer::waitForRequests(size_t count, double timeoutSeconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return requests_.size() >= count; });
}

int LoopbackServer::unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        // The 20 ms limit brings the loop back to the stop flag when nobody connects, since stop()
        // does nothing to wake this poll.
        pollfd waiting{listenFd_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex_);
        // Checked again under the lock that guards the list: stop() shuts down only the
        // descriptors listed when it ran, so a connection added later could block in recv and keep
        // the join waiting.
        if (stopping_) {
            ::close(fd);
            return;
        }
        openFds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

LoopbackReply LoopbackServer::dispatch(const RecordedRequest& request) {
    // The handler is copied under the lock but called outside it, so a slow one holds up no other
    // connection and may itself call requests() or on().
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find({request.method, request.path});
        handler = it != handlers_.end() ? it->second : fallback_;
    }
    // An exception leaving a thread's function would terminate the process; a std::exception
    // becomes a 500 reply with its message instead.
    try {
        return handler(request);
    } catch (const std::exception& error) {
        return LoopbackReply::text(500, std::string("handler threw: ") + error.what());
    }
}

bool LoopbackServer::waitOrStop(double seconds) {
    std::unique_lock lock(mutex_);
    // changed_ is also notified for each recorded request, so the condition keeps such a wake-up
    // from ending the delay early.
    return !changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void LoopbackServer::serve(int fd) {
    RecordedRequest request;
    if (readRequest(fd, request)) {
        {
            std::lock_guard lock(mutex_);
            // Recorded and announced before the handler runs, so waitForRequests() can return
            // while the reply is still stalled or delayed.
            requests_.push_back(request);
        }
        changed_.notify_all();
        LoopbackReply reply = dispatch(request);
        bool answer = true;
        if (reply.stall) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_; });
            answer = false;
        } else if (reply.delaySeconds > 0) {
            answer = waitOrStop(reply.delaySeconds);
        }
        if (answer) {
            std::string body = reply.gzip ? gzipped(reply.body) : reply.body;
            std::string head =
                "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
            for (const auto& [name, value] : reply.headers)
                head += name + ": " + value + "\r\n";
            if (reply.gzip)
                head += "Content-Encoding: gzip\r\n";
            // The length is that of the body after compression and before any cut. For a body of
            // 100 bytes with cutAfterBytes 10, the head says 100, 10 bytes follow, and the client
            // sees the connection end early.
            head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
            size_t bodyBytes =
                reply.cutAfterBytes >= 0 ? std::min(body.size(), size_t(reply.cutAfterBytes)) : body.size();
            if (sendAll(fd, head.data(), head.size()))
                sendAll(fd, body.data(), bodyBytes);
        }
    }
    // An unreadable request and a stopped reply end up here too. Unlisting and closing happen
    // under one lock, so stop() cannot shut down a descriptor number that the system has already
    // given to something else.
    std::lock_guard lock(mutex_);
    openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace testsupport
