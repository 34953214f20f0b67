// The API through real HTTP on 127.0.0.1: the library's limits, gzip and the access log.
#include "server/HttpServer.h"
#include "server/AccessLog.h"
#include "server/SqliteDatabase.h"
#include "tests/server/ApiHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace servertest {
namespace {

using json = nlohmann::json;

// Runs a real server on loopback for each test, with its loop on a separate thread. The same
// harness stands behind it, so a test can prepare players and levels by direct calls and then use
// them over HTTP.
class HttpServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.error().empty()) << harness_.error();
        std::string error;
        logPath_ = (harness_.dir().path() / "access.log").string();
        ASSERT_TRUE(log_.open(logPath_, error)) << error;
        // The last argument is the number of request threads. Tests below open more connections
        // than this on purpose, so a change here must be matched there.
        http_ = std::make_unique<server::HttpServer>(harness_.api(), &log_, 4);
        // Port 0 lets the system pick a free port, which bind() returns. Binding comes before the
        // thread starts, so the port is known when the client is made.
        port_ = http_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { http_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }
    void TearDown() override {
        // googletest calls TearDown even when an ASSERT ended SetUp early, so the server or the
        // thread may not exist yet. stop() must come first, because the join waits for run() to
        // return. A test that has already stopped and joined passes through here again, where the
        // thread is no longer joinable.
        if (http_)
            http_->stop();
        if (thread_.joinable())
            thread_.join();
    }

    std::string readLog() {
        std::ifstream in(logPath_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order, so the server goes before the log and the harness it
    // was given.
    ApiHarness harness_{Backend::kSqlite};
    server::AccessLog log_;
    std::string logPath_;
    std::unique_ptr<server::HttpServer> http_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(HttpServerTest, ServesTheApiAndRefusesOversizedOrDeepBodies) {
    auto health = client_->Get("/healthz");
    // The client's result is empty when the exchange itself failed, so it must be checked before
    // it is dereferenced.
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    auto registered = client_->Post("/api/user/registerNew", "{\"country\":\"FR\"}", "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    std::string token = json::parse(registered->body)["user"]["token"];
    httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", token}};

    // One byte over the limit, all spaces, so the size alone decides. The client must still be
    // able to read the refusal.
    std::string big(server::HttpServer::kMaxBodyBytes + 1, ' ');
    auto tooBig = client_->Post("/api/user/update", session, big, "application/json");
    ASSERT_TRUE(tooBig);
    EXPECT_EQ(tooBig->status, 413);
    EXPECT_EQ(json::parse(tooBig->body, nullptr, false).value("error", ""), "body_too_large");

    // This is valid JSON of a few hundred bytes, 101 levels deep with the enclosing object, so it
    // can only be refused for its nesting.
    std::string deep = std::string(100, '[') + std::string(100, ']');
    auto tooDeep = client_->Post("/api/user/update", session, "{\"name\":" + deep + "}", "application/json");
    ASSERT_TRUE(tooDeep);
    EXPECT_EQ(tooDeep->status, 400);
    EXPECT_EQ(json::parse(tooDeep->body)["error"], "too_deep");

    auto unknown = client_->Get("/api/levels/my", httplib::Headers{{"X-KPQ-SESSION-TOKEN", "nope"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 403);
    EXPECT_EQ(unknown->get_header_value("Content-Type"), "application/json");

    auto gzipped = client_->Get("/api/levels/recent", httplib::Headers{{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gzipped);
    EXPECT_EQ(gzipped->status, 200);
    EXPECT_EQ(json::parse(gzipped->body)["levels"], json::array()) << "the client decodes gzip";
}

// What a raw client gets for one request written as is; the connection is closed after the reply.
std::string rawExchange(int port, const std::string& request) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that never answers leaves recv() failing after three seconds, and the test then
    // fails on an empty reply where it would otherwise hang.
    timeval timeout{3, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n;
        while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, static_cast<size_t>(n));
            // The server may keep the connection open, so waiting for its end would cost the full
            // timeout. A finished head and a closing brace are taken as the whole reply, which
            // suits the small JSON bodies used here.
            if (reply.find("\r\n\r\n") != std::string::npos && reply.find("}") != std::string::npos)
                break;
        }
    }
    close(s);
    return reply;
}

TEST_F(HttpServerTest, APostWithoutLengthHasAnEmptyBody) {
    ApiHarness::Player p = harness_.registerPlayer();
    // Neither a Content-Length nor a chunked coding is sent, which in HTTP means a request without
    // a body. The server must answer at once and not wait for one.
    std::string reply = rawExchange(port_, "POST /api/levels/17/like HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           "X-KPQ-SESSION-TOKEN: " +
                                               p.token + "\r\n\r\n");
    // rfind with position 0 can match only at the start, so this tests for a prefix. The same form
    // is used throughout.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("\"likes\":1"), std::string::npos) << reply;
}

TEST_F(HttpServerTest, AccessLogHoldsNoTokens) {
    auto registered = client_->Post("/api/user/registerNew", "{}", "application/json");
    ASSERT_TRUE(registered);
    std::string token = json::parse(registered->body)["user"]["token"];
    httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", token}};
    // Publishing goes straight to the harness, not over HTTP, and so adds no line to the access
    // log.
    int64_t id = harness_.publish({0, token, ""});
    ASSERT_GT(id, 0);
    auto help = client_->Get("/api/levels/" + std::to_string(id) + "/help", session);
    ASSERT_TRUE(help);
    std::string helpToken = json::parse(help->body)["token"];
    // Here the secret is part of the path itself, which is why the log must write the path with *
    // in its place.
    client_->Get("/api/levels/help/" + helpToken, session);
    client_->Get("/api/admin/levels", httplib::Headers{{"X-KPQ-SESSION-TOKEN", ApiHarness::kAdminToken}});
    client_->Get("/api/levels/finished?lastUpdate=5", session);

    // The library writes a request's line after its reply has gone out: wait for the fifth line.
    std::string text;
    // The five requests are the registration, the two for help, the admin list and the finished
    // list. The wait gives up after about two seconds, and the checks below then report what is
    // missing.
    for (int i = 0; i < 200; ++i) {
        text = readLog();
        // Counting line ends, not lines, means a line still being written is not taken as
        // finished.
        if (std::count(text.begin(), text.end(), '\n') >= 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(text.find(helpToken), std::string::npos);
    EXPECT_EQ(text.find(ApiHarness::kAdminToken), std::string::npos);
    EXPECT_NE(text.find("\"/api/levels/help/*\""), std::string::npos);

    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        json entry = json::parse(line, nullptr, false);
        ASSERT_TRUE(entry.is_object()) << line;
        EXPECT_TRUE(entry.contains("status") && entry.contains("path") && entry.contains("method")) << line;
        ++count;
    }
    EXPECT_EQ(count, 5) << "one line per request";
}

// The caller owns the returned socket and must close it. On failure it is closed here and -1 is
// returned. Both directions time out after five seconds, so a stuck server cannot hang a test.
int connectTo(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Everything the server sends until it closes the connection (or 5 s pass without a byte).
std::string readUntilClosed(int s) {
    std::string reply;
    char buffer[4096];
    ssize_t n;
    // recv() gives 0 when the server closes and -1 on a timeout, and both end the loop with
    // whatever has come. A caller that needs to tell them apart has to measure the time. The
    // socket stays open.
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<size_t>(n));
    return reply;
}

TEST_F(HttpServerTest, AChunkedBodyIsCountedAsItArrivesAndRefusedPastTheLimit) {
    ApiHarness::Player p = harness_.registerPlayer();
    const std::string head = "POST /api/user/update HTTP/1.1\r\nHost: 127.0.0.1\r\nX-KPQ-SESSION-TOKEN: " + p.token +
                             "\r\nTransfer-Encoding: chunked\r\nContent-Type: application/json\r\n\r\n";
    // Within the limit, in three chunks: served.
    std::string reply = rawExchange(port_, head + "3\r\n{\"n\r\n6;ext=1\r\name\":\"\r\n4\r\nBo\"}\r\n0\r\n\r\n");
    // The chunks of 3, 6 and 4 bytes join to {"name":"Bo"}. In the literal, the \n before "ame" is
    // a line feed that ends the size line, so the second chunk is ame":" without an n.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;

    // 200 MiB announced in 64 KiB chunks: answered 413 once 256 KiB have come, the rest never read.
    int s = connectTo(port_);
    ASSERT_GE(s, 0);
    std::atomic<size_t> sent{0};
    // Writing needs its own thread, because send() blocks once the socket buffers are full and the
    // reply has to be read meanwhile. MSG_NOSIGNAL turns a closed connection into an error return.
    // The default would be a SIGPIPE, which ends the process.
    std::thread writer([&] {
        // 10000 in hexadecimal is 65536, the length of the data that follows.
        std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        if (send(s, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size()))
            return;
        while (sent < size_t(200) << 20) {
            ssize_t n = send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return; // the server closed the connection
            sent += size_t(n);
        }
    });
    reply = readUntilClosed(s);
    // This wakes the writer if it is still blocked in send(), so the join can end. The socket is
    // closed only after the join, since its number could otherwise be reused while the writer
    // still sends to it.
    shutdown(s, SHUT_RDWR);
    writer.join();
    close(s);
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply.substr(0, 200);
    EXPECT_NE(reply.find("body_too_large"), std::string::npos);
    // The count covers what the kernel accepted, including bytes in socket buffers that the server
    // never read. The bound is therefore far above 256 KiB, yet far below the 200 MiB on offer.
    EXPECT_LT(sent.load(), size_t(32) << 20) << "the server stopped reading well before the end";

    // A Content-Length past the limit is refused before any of the body.
    reply = rawExchange(port_, "POST /api/levels/finished HTTP/1.1\r\nHost: x\r\nContent-Length: 52000000\r\n\r\n{");
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
}

TEST_F(HttpServerTest, OversizedOrMalformedHeadsAreRefusedAtOnce) {
    // The first two requests never finish their head, so the answer must come from the limit and
    // not from the end of the input. A length next to chunked, or two different lengths, leaves
    // the end of the body ambiguous and gives 400. A coding the server does not implement gives
    // 501.
    const struct {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET /" + std::string(9000, 'a'), "HTTP/1.1 414"}, // no end of line yet
        {"GET / HTTP/1.1\r\n" + std::string(400, 'X') + ": " + std::string(20000, 'v'), "HTTP/1.1 431"},
        {"GET / HTTP/1.1\r\nHost x\r\n\r\n", "HTTP/1.1 400"},
        {"POST /api/x HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 400"},
        {"POST /api/x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", "HTTP/1.1 400"},
        {"POST /api/x HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501"},
        {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 400"},
        {"PATCH /api/levels/7 HTTP/1.1\r\n\r\n", "HTTP/1.1 405"},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::string reply = rawExchange(port_, c.request);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.status << ": " << reply.substr(0, 120);
        // Two seconds is less than the three-second receive timeout in rawExchange, so a reply
        // that was only followed by silence until that timeout would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.status;
    }
}

class SlowClientTest : public HttpServerTest {
protected:
    void SetUp() override {
        // The base must run first, as it creates the server whose deadlines are changed next. No
        // connection has been opened by then, so the short deadlines hold for each one a test
        // makes.
        HttpServerTest::SetUp();
        // Deadlines shortened for the test (the server takes them for connections accepted afterwards).
        http_->setTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(600)});
    }
};

TEST_F(SlowClientTest, SlowAndIdleConnectionsLeaveNormalRequestsAnswering) {
    // 32 connections that each send one header byte every 200 ms, with 4 request threads.
    std::vector<int> slow;
    for (int i = 0; i < 32; ++i) {
        int s = connectTo(port_);
        ASSERT_GE(s, 0);
        slow.push_back(s);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        // The text is 148 bytes, so sending it takes nearly 30 seconds at this pace. A byte comes
        // every 200 ms, sooner than either deadline, so a deadline restarted by each byte would
        // not expire. The 408 below shows that it covers the request as a whole.
        const std::string request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(100, 'z');
        for (size_t i = 0; i < request.size() && !done; ++i) {
            for (int s : slow)
                send(s, &request[i], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        // If a half-sent request held a thread, four of the 32 would use up the pool and these
        // requests would get no answer.
        auto health = client_->Get("/healthz");
        answered += health && health->status == 200;
    }
    EXPECT_EQ(answered, 20);

    // Each slow request is answered 408 and closed once its deadline has passed.
    for (int s : slow) {
        std::string reply = readUntilClosed(s);
        EXPECT_EQ(reply.rfind("HTTP/1.1 408", 0), 0u) << reply;
    }
    // The trickle thread may still be sending to these sockets, so it is told to stop and joined
    // before they are closed.
    done = true;
    trickle.join();
    for (int s : slow)
        close(s);

    // An idle keep-alive connection is closed soon after its last reply.
    int s = connectTo(port_);
    ASSERT_GE(s, 0);
    std::string request = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(send(s, request.data(), request.size(), 0), ssize_t(request.size()));
    auto start = std::chrono::steady_clock::now();
    std::string reply = readUntilClosed(s);
    close(s);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("Connection: keep-alive"), std::string::npos);
    // readUntilClosed also returns after five seconds of silence. Staying under three shows that
    // the server closed the connection itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "closed after the idle time";
}

TEST_F(HttpServerTest, KeepAliveCarriesPipelinedRequestsInOrder) {
    int s = connectTo(port_);
    ASSERT_GE(s, 0);
    // Both requests go out in one send, so the second is already waiting while the first is
    // served. Its "Connection: close" ends the exchange and lets readUntilClosed return without a
    // timeout.
    std::string two = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /api/levels/999999 HTTP/1.1\r\nHost: x\r\n"
                      "Connection: close\r\n\r\n";
    ASSERT_EQ(send(s, two.data(), two.size(), 0), ssize_t(two.size()));
    std::string reply = readUntilClosed(s);
    close(s);
    size_t second = reply.find("HTTP/1.1 404");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(second, std::string::npos) << reply;
    // The search starts at the second reply, so the header must belong to that one.
    EXPECT_NE(reply.find("Connection: close", second), std::string::npos);
}

// Holds the database's writer from a thread of the test until released, so that the server's writes
// queue behind it.
class WriterHold {
public:
    explicit WriterHold(server::SqliteDatabase& db) : db_(db) {
        // The transaction lasts as long as its callback runs, so the writer stays taken until
        // release_ is set.
        thread_ = std::thread([this] {
            db_.transaction([this](server::DbConnection&) {
                while (!release_)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        // Returning only once the hold is pending puts it ahead of the writes a test sends
        // afterwards.
        waitForPending(1);
    }
    // A failed ASSERT leaves the test early, and then this frees the writer. It also joins the
    // thread, since destroying a joinable std::thread ends the process. The hold is local to the
    // test, so this happens before TearDown stops the server.
    ~WriterHold() { release(); }
    // True once `count` writes (the hold's own among them) wait for the writer or run.
    bool waitForPending(size_t count) {
        // Polls for about five seconds and then returns false, so the caller decides whether that
        // is a failure.
        for (int i = 0; i < 5000; ++i) {
            if (db_.pendingWrites() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // May be called twice, as it is when a test releases early and the destructor follows: the
    // second call finds nothing to join.
    void release() {
        release_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    server::SqliteDatabase& db_;
    std::atomic<bool> release_{false};
    std::thread thread_;
};

// Cuts at each "HTTP/1.1 ", so it relies on bodies that do not contain that text. Anything before
// the first status line is dropped, and an empty input gives no replies.
std::vector<std::string> splitReplies(const std::string& text) {
    std::vector<std::string> replies;
    for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos;) {
        size_t next = text.find("HTTP/1.1 ", at + 1);
        replies.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return replies;
}

// Writes waiting for the writer hold no request thread: more of them than there are request threads
// queue at once and reads go on meanwhile. Each connection's next request is answered after its write's
// reply, and sees the write; a write that fails is answered with its own error and undoes only itself.
TEST_F(HttpServerTest, QueuedWritesHoldNoRequestThreadAndAnswerInOrderAfterTheirCommit) {
    // The pending count is read through the SQLite class. The cast to a reference throws if the
    // harness ever uses another backend.
    auto& db = dynamic_cast<server::SqliteDatabase&>(harness_.db());
    constexpr int kClients = 7; // the server has 4 request threads
    std::vector<ApiHarness::Player> players;
    for (int i = 0; i < kClients; ++i)
        players.push_back(harness_.registerPlayer());

    // The players are registered before the writer is held, as a registration made later would
    // have to wait behind the hold.
    WriterHold hold(db);
    std::vector<int> sockets;
    for (int i = 0; i < kClients; ++i) {
        // The last client's write is refused inside its transaction: no such level.
        std::string level = i == kClients - 1 ? "999999" : "17";
        // Each client sends its own time, 20 to 26, so a stored finish can be matched to the
        // connection that sent it.
        std::string body = "{\"time\":" + std::to_string(20 + i) + "}";
        std::string two = "POST /api/levels/" + level + "/finished HTTP/1.1\r\nHost: x\r\nX-KPQ-SESSION-TOKEN: " +
                          players[i].token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                          body + "GET /api/levels/finished?lastUpdate=0 HTTP/1.1\r\nHost: x\r\n" +
                          "X-KPQ-SESSION-TOKEN: " + players[i].token + "\r\nConnection: close\r\n\r\n";
        int s = connectTo(port_);
        ASSERT_GE(s, 0);
        ASSERT_EQ(send(s, two.data(), two.size(), 0), ssize_t(two.size()));
        sockets.push_back(s);
    }
    // Seven writes and the hold itself make eight. If a waiting write kept its request thread,
    // four threads would let the count reach only five and this would time out.
    ASSERT_TRUE(hold.waitForPending(1 + kClients)) << "every write queued at once";
    auto health = client_->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200) << "reads are served while the writes wait";

    hold.release();
    for (int i = 0; i < kClients; ++i) {
        std::vector<std::string> replies = splitReplies(readUntilClosed(sockets[i]));
        close(sockets[i]);
        ASSERT_EQ(replies.size(), 2u) << i;
        // The body starts after the blank line that ends the head, whose four bytes are skipped.
        std::string firstBody = replies[0].substr(replies[0].find("\r\n\r\n") + 4);
        json list = json::parse(replies[1].substr(replies[1].find("\r\n\r\n") + 4), nullptr, false);
        if (i == kClients - 1) {
            EXPECT_EQ(replies[0].rfind("HTTP/1.1 404", 0), 0u) << replies[0];
            EXPECT_EQ(list["levels"], json::array()) << "the failed write left nothing";
        } else {
            EXPECT_EQ(replies[0].rfind("HTTP/1.1 200", 0), 0u) << replies[0];
            EXPECT_NE(firstBody.find("\"count\""), std::string::npos) << "the finish's own reply first";
            ASSERT_EQ(list["levels"].size(), 1u) << replies[1];
            EXPECT_EQ(list["levels"][0]["seconds"], 20 + i) << "the next request saw the committed write";
        }
        EXPECT_EQ(replies[1].rfind("HTTP/1.1 200", 0), 0u) << replies[1];
    }
}

// The server stopped while writes wait for the writer: each is run and answered (the connection then
// closed), and what was answered as done is in the database.
TEST_F(HttpServerTest, StoppingWithWritesQueuedAnswersEachAndKeepsWhatItCommitted) {
    auto& db = dynamic_cast<server::SqliteDatabase&>(harness_.db());
    constexpr int kClients = 6;
    std::vector<ApiHarness::Player> players;
    for (int i = 0; i < kClients; ++i)
        players.push_back(harness_.registerPlayer());

    WriterHold hold(db);
    std::vector<int> sockets;
    for (int i = 0; i < kClients; ++i) {
        // The request does not ask for the connection to be closed, so the "Connection: close"
        // found in the reply below comes from the server's shutdown.
        std::string body = "{\"time\":30}";
        std::string one = "POST /api/levels/17/finished HTTP/1.1\r\nHost: x\r\nX-KPQ-SESSION-TOKEN: " +
                          players[i].token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                          body;
        int s = connectTo(port_);
        ASSERT_GE(s, 0);
        ASSERT_EQ(send(s, one.data(), one.size(), 0), ssize_t(one.size()));
        sockets.push_back(s);
    }
    ASSERT_TRUE(hold.waitForPending(1 + kClients));
    // The hold must last past the join. If a request thread were waiting for its write, the join
    // would never return, because release() comes only after it.
    http_->stop();
    thread_.join(); // serving ends with the writes still queued: no request thread waits for them
    hold.release(); // the writer runs them now

    int answered = 0;
    for (int s : sockets) {
        std::string reply = readUntilClosed(s);
        close(s);
        if (reply.empty())
            continue; // closed without a reply: allowed, but then nothing may claim the write was done
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
        ++answered;
    }
    EXPECT_EQ(answered, kClients) << "each queued write was answered";
    // The harness owns the database, so it can still be read after the server has stopped. Only
    // these clients have finished level 17, so the row count must equal the number of successful
    // replies.
    int64_t stored = 0;
    harness_.db().readTransaction(
        [&](server::DbConnection& c) { stored = c.queryInt("SELECT COUNT(*) FROM finishes WHERE level_id = 17"); });
    EXPECT_EQ(stored, answered);
}

} // namespace
} // namespace servertest
