#include "server/HttpServer.h"

#include "server/AccessLog.h"
#include "server/Api.h"
#include "server/HttpRequestReader.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes a refused request may still send while its reply goes out, so that the client reads the reply
// rather than a reset; past them (or after kDrainTime) the connection is closed.
constexpr size_t kDrainBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kDrainTime{2000};
// Replies smaller than this go out as they are even to clients that take gzip.
constexpr size_t kGzipThreshold = 512;

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return status < 400 ? "OK" : status < 500 ? "Client Error" : "Server Error";
    }
}

const char* shortCode(int status) {
    switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 408: return "request_timeout";
    case 413: return "body_too_large";
    case 414: return "uri_too_long";
    case 431: return "headers_too_large";
    case 501: return "not_implemented";
    default: return status >= 500 ? "server_error" : "http_error";
    }
}

std::string refusalBody(int status) {
    nlohmann::json body = {{"error", shortCode(status)}, {"message", "the request was refused"}};
    return body.dump();
}

bool gzip(const std::string& in, std::string& out) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(deflateBound(&stream, uLong(in.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

bool acceptsGzip(const std::string& acceptEncoding) {
    std::string lower = acceptEncoding;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t at = lower.find("gzip");
    if (at == std::string::npos)
        return false;
    // "gzip;q=0" refuses it.
    size_t end = lower.find(',', at);
    std::string params = lower.substr(at, end == std::string::npos ? std::string::npos : end - at);
    params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
    return params.find(";q=0") == std::string::npos || params.find(";q=0.") != std::string::npos;
}

std::string serialize(int status, const std::string& contentType, const std::string& body, bool keepAlive,
                      bool useGzip) {
    std::string compressed;
    bool zipped = useGzip && body.size() >= kGzipThreshold && gzip(body, compressed);
    const std::string& payload = zipped ? compressed : body;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (!contentType.empty())
        out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    if (zipped)
        out += "Content-Encoding: gzip\r\n";
    if (useGzip || zipped)
        out += "Vary: Accept-Encoding\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += payload;
    return out;
}

std::string peerAddress(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    return text;
}

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int millisUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now)
        return 0;
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count()) + 1;
}

struct Connection {
    explicit Connection(int fd, HttpRequestReader::Limits limits) : fd(fd), reader(limits) {}
    ~Connection() {
        if (fd >= 0)
            ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string remote;
    std::string in;
    HttpRequestReader reader;
    Clock::time_point requestStart{};
    Clock::time_point idleSince{};
    // Refused: the reply went out and the client's remaining bytes are read and dropped until then.
    bool draining = false;
    Clock::time_point drainUntil{};
    size_t drained = 0;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Writes all of `bytes` to the non-blocking socket within the time-out; false when the peer went away
// or was too slow.
bool sendAll(int fd, const std::string& bytes, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto now = Clock::now();
            if (now >= deadline)
                return false;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, millisUntil(deadline, now)) < 0 && errno != EINTR)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// Writes what the non-blocking socket takes at once; false when the peer went away.
bool sendNow(int fd, const std::string& bytes, size_t& sent) {
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Work for a request thread: a whole request to serve, a reply to send (of a write committed by another
// thread), or the rest of a reply the socket did not take at once.
struct Job {
    enum class Kind { kServe, kAnswer, kSendRest };
    Kind kind = Kind::kServe;
    ConnectionPtr connection;
    std::optional<ApiResponse> response; // kAnswer (none otherwise: a request's hand-off allocates nothing more)
    std::string unsent;   // kSendRest
    bool keepAlive = false;
};

// The connection whose request this thread is serving, if any.
thread_local const Connection* t_serving = nullptr;

} // namespace

struct HttpServer::Impl {
    Api& api;
    AccessLog* log;
    int threads;
    HttpServer::Timeouts timeouts;
    HttpRequestReader::Limits limits{kMaxLineBytes, kMaxHeaderBytes, kMaxBodyBytes};

    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable workAvailable;
    std::deque<Job> jobs;                  // whole requests waiting for a request thread
    std::deque<Job> replies;               // replies to send, taken before requests
    int workers = 0;                       // request threads running
    int sleeping = 0;                      // of them, waiting for work
    int slowSends = 0;                     // of them, sending the rest of a reply (up to kWriteTimeout)
    std::vector<ConnectionPtr> returned;   // keep-alive connections handed back by request threads

    Impl(Api& api, AccessLog* log, int threads) : api(api), log(log), threads(std::max(threads, 1)) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead = fds[0];
            wakeWrite = fds[1];
        }
    }
    ~Impl() {
        if (listenFd >= 0)
            ::close(listenFd);
        if (wakeRead >= 0)
            ::close(wakeRead);
        if (wakeWrite >= 0)
            ::close(wakeWrite);
    }

    void wake() {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    }

    void logRequest(const Connection& c, int status, size_t bytes) {
        if (!log)
            return;
        log->write(unixNow(), c.reader.method(), c.reader.target(), status, bytes, c.remote);
    }

    // Answers a request refused while it was read; the connection is then drained a little and closed.
    void refuse(Connection& c, int status) {
        std::string body = refusalBody(status);
        sendAll(c.fd, serialize(status, "application/json", body, false, false), std::chrono::milliseconds(200));
        logRequest(c, status, body.size());
        ::shutdown(c.fd, SHUT_WR);
        c.draining = true;
        c.drainUntil = Clock::now() + kDrainTime;
        c.in.clear();
    }

    enum class Next { kRead, kHandedOff };

    // Parses what has arrived: the connection stays with the reading thread, or its whole request went to
    // the request threads.
    Next advance(const ConnectionPtr& c, Clock::time_point now) {
        if (c->draining || c->in.empty())
            return Next::kRead;
        if (!c->reader.started())
            c->requestStart = now;
        HttpRequestReader::Result result = c->reader.feed(c->in);
        if (c->reader.takeContinueRequest()) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            sendAll(c->fd, kContinue, std::chrono::milliseconds(200));
        }
        if (result == HttpRequestReader::Result::kFailed) {
            refuse(*c, c->reader.failureStatus());
            return Next::kRead;
        }
        if (result == HttpRequestReader::Result::kComplete) {
            {
                std::lock_guard lock(mutex);
                jobs.push_back(Job{Job::Kind::kServe, c, {}, {}, false});
            }
            workAvailable.notify_one();
            return Next::kHandedOff;
        }
        return Next::kRead;
    }

    void acceptAll(std::list<ConnectionPtr>& connections, Clock::time_point now) {
        for (int i = 0; i < 64; ++i) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (connections.size() >= kMaxConnections) {
                ::close(fd);
                continue;
            }
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto c = std::make_shared<Connection>(fd, limits);
            c->remote = peerAddress(fd);
            c->idleSince = now;
            connections.push_back(std::move(c));
        }
    }

    // Reads what the socket holds; false when the connection is to be closed.
    bool readSome(Connection& c) {
        char buffer[16 * 1024];
        for (int round = 0; round < 8; ++round) {
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                if (c.draining) {
                    c.drained += size_t(n);
                    if (c.drained > kDrainBytes)
                        return false;
                } else {
                    c.in.append(buffer, size_t(n));
                    // Enough to decide on a limit; the reader refuses past it.
                    if (c.in.size() > kMaxBodyBytes + kMaxHeaderBytes)
                        return true;
                }
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            return false; // closed by the peer, or an error
        }
        return true;
    }

    void readLoop() {
        std::list<ConnectionPtr> connections;
        std::vector<pollfd> fds;
        std::vector<ConnectionPtr> polled;
        while (!stopping.load()) {
            auto now = Clock::now();
            std::vector<ConnectionPtr> back;
            HttpServer::Timeouts deadlines;
            {
                std::lock_guard lock(mutex);
                back.swap(returned);
                deadlines = timeouts;
            }
            for (auto& c : back) {
                c->idleSince = now;
                if (advance(c, now) == Next::kRead)
                    connections.push_back(std::move(c));
            }

            // Deadlines: a request that does not arrive whole in time is answered 408; an idle connection
            // is closed; a drained one is closed at the end of its grace time.
            int timeout = 1000;
            for (auto it = connections.begin(); it != connections.end();) {
                Connection& c = **it;
                Clock::time_point due;
                if (c.draining) {
                    due = c.drainUntil;
                } else if (c.reader.started()) {
                    due = c.requestStart + deadlines.request;
                } else {
                    due = c.idleSince + deadlines.idle;
                }
                if (now >= due) {
                    if (!c.draining && c.reader.started()) {
                        refuse(c, 408);
                        ++it;
                        continue;
                    }
                    it = connections.erase(it);
                    continue;
                }
                timeout = std::min(timeout, millisUntil(due, now));
                ++it;
            }

            fds.clear();
            polled.clear();
            fds.push_back({wakeRead, POLLIN, 0});
            fds.push_back({listenFd, short(connections.size() < kMaxConnections ? POLLIN : 0), 0});
            for (auto& c : connections) {
                fds.push_back({c->fd, POLLIN, 0});
                polled.push_back(c);
            }
            int ready = ::poll(fds.data(), fds.size(), timeout);
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            now = Clock::now();
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(wakeRead, drain, sizeof drain) > 0) {
                }
            }
            if (fds[1].revents & POLLIN)
                acceptAll(connections, now);
            for (size_t i = 0; i < polled.size(); ++i) {
                if (!fds[i + 2].revents)
                    continue;
                const ConnectionPtr& c = polled[i];
                bool open = readSome(*c);
                if (advance(c, now) == Next::kHandedOff || !open)
                    connections.remove(c);
            }
            polled.clear(); // a connection a request thread finishes with closes at once
        }
    }

    // Hands a reply to the request threads; once they have all ended (the server stopping), the caller
    // sends it itself, so that no reply is left behind.
    void post(Job job) {
        bool notify = false;
        {
            std::lock_guard lock(mutex);
            if (workers > 0) {
                replies.push_back(std::move(job));
                job.connection = nullptr;
                // Another request thread awake takes it when it is done with its request, before any
                // new one: no wake-up then. Only when every other one sleeps (or waits for a slow
                // client) is one woken.
                notify = sleeping + slowSends >= workers - 1;
            }
        }
        if (!job.connection) {
            if (notify)
                workAvailable.notify_one();
            return;
        }
        run(job);
    }

    void run(Job& job) {
        switch (job.kind) {
        case Job::Kind::kServe:
            serveOne(std::move(job.connection));
            break;
        case Job::Kind::kAnswer:
            answer(std::move(job.connection), *job.response);
            break;
        case Job::Kind::kSendRest: {
            {
                std::lock_guard lock(mutex);
                ++slowSends;
            }
            bool sent = sendAll(job.connection->fd, job.unsent, kWriteTimeout);
            {
                std::lock_guard lock(mutex);
                --slowSends;
            }
            settle(job.connection, sent, job.keepAlive);
            break;
        }
        }
    }

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                ++sleeping;
                workAvailable.wait(lock, [this] { return stopping.load() || !jobs.empty() || !replies.empty(); });
                --sleeping;
                std::deque<Job>& from = replies.empty() ? jobs : replies;
                if (from.empty()) {
                    --workers;
                    return;
                }
                job = std::move(from.front());
                from.pop_front();
            }
            run(job);
        }
    }

    void serveOne(ConnectionPtr c) {
        const HttpRequestReader& reader = c->reader;
        const std::string& method = reader.method();
        if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE") {
            ApiResponse response;
            response.status = 405;
            response.body = refusalBody(405);
            answer(std::move(c), response);
            return;
        }
        ApiRequest request;
        request.method = method;
        request.target = reader.target();
        request.headers = reader.headers();
        request.body = reader.body();
        request.remoteAddress = c->remote;
        // A write's reply may come later, on the thread that commits it, which hands it to the request
        // threads and goes on with the next writes at once. The connection stays with the reply until
        // then, so a keep-alive client's next request waits for it.
        t_serving = c.get();
        try {
            api.handleAsync(std::move(request), [this, c](ApiResponse response) {
                if (t_serving == c.get())
                    answer(c, response);
                else
                    post(Job{Job::Kind::kAnswer, c, std::move(response), {}, false});
            });
            t_serving = nullptr;
        } catch (const std::exception&) {
            t_serving = nullptr;
            ApiResponse response;
            response.status = 500;
            response.body = refusalBody(500);
            answer(std::move(c), response);
        }
    }

    // Sends the reply. What the socket does not take at once is left to a request thread, so the thread
    // answering (perhaps the one running the database's writer) never waits for a slow client.
    void answer(ConnectionPtr c, const ApiResponse& response) {
        const HttpRequestReader& reader = c->reader;
        bool keepAlive = reader.keepAlive() && !stopping.load();
        std::string bytes = serialize(response.status, response.contentType, response.body, keepAlive,
                                      acceptsGzip(reader.header("accept-encoding")));
        size_t sent = 0;
        bool open = sendNow(c->fd, bytes, sent);
        logRequest(*c, response.status, response.body.size());
        if (open && sent < bytes.size()) {
            post(Job{Job::Kind::kSendRest, std::move(c), {}, bytes.substr(sent), keepAlive});
            return;
        }
        settle(std::move(c), open, keepAlive);
    }

    // The reply has gone out (or could not): the connection closes, or goes back to the reading thread.
    void settle(ConnectionPtr c, bool sent, bool keepAlive) {
        if (!sent || !keepAlive) {
            ::shutdown(c->fd, SHUT_WR); // the last reference closes the socket
            return;
        }
        c->reader.reset();
        {
            std::lock_guard lock(mutex);
            returned.push_back(std::move(c));
        }
        wake();
    }
};

HttpServer::HttpServer(Api& api, AccessLog* log, int threads) : impl_(std::make_unique<Impl>(api, log, threads)) {}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::setTimeouts(Timeouts timeouts) {
    std::lock_guard lock(impl_->mutex);
    impl_->timeouts = timeouts;
}

int HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    int actual = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    if (impl_->listenFd >= 0)
        ::close(impl_->listenFd);
    impl_->listenFd = fd;
    return actual;
}

bool HttpServer::run() {
    Impl& impl = *impl_;
    if (impl.listenFd < 0 || impl.wakeRead < 0 || impl.stopping.load())
        return false;
    {
        std::lock_guard lock(impl.mutex);
        impl.workers = impl.threads;
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < impl.threads; ++i)
        workers.emplace_back([&impl] { impl.work(); });
    impl.readLoop();
    impl.stopping = true;
    impl.workAvailable.notify_all();
    for (auto& worker : workers)
        worker.join();
    {
        std::lock_guard lock(impl.mutex);
        impl.returned.clear();
        impl.jobs.clear();
        impl.replies.clear();
    }
    return true;
}

void HttpServer::stop() {
    impl_->stopping = true;
    impl_->wake();
    impl_->workAvailable.notify_all();
}

} // namespace server
