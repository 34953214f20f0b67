// The API through real HTTP on 127.0.0.1: the library's limits, gzip and the access log.
#include "server/HttpServer.h"
#include "server/AccessLog.h"
#include "tests/server/ApiHarness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace servertest {
namespace {

using json = nlohmann::json;

class HttpServerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness_.error().empty()) << harness_.error();
        std::string error;
        logPath_ = (harness_.dir().path() / "access.log").string();
        ASSERT_TRUE(log_.open(logPath_, error)) << error;
        http_ = std::make_unique<server::HttpServer>(harness_.api(), &log_, 4);
        port_ = http_->bind("127.0.0.1", 0);
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { http_->run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    }
    void TearDown() override {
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
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    auto registered = client_->Post("/api/user/registerNew", "{\"country\":\"FR\"}", "application/json");
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200);
    std::string token = json::parse(registered->body)["user"]["token"];
    httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", token}};

    std::string big(server::HttpServer::kMaxBodyBytes + 1, ' ');
    auto tooBig = client_->Post("/api/user/update", session, big, "application/json");
    ASSERT_TRUE(tooBig);
    EXPECT_EQ(tooBig->status, 413);
    EXPECT_EQ(json::parse(tooBig->body, nullptr, false).value("error", ""), "body_too_large");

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
    timeval timeout{3, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t n;
        while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, static_cast<size_t>(n));
            if (reply.find("\r\n\r\n") != std::string::npos && reply.find("}") != std::string::npos)
                break;
        }
    }
    close(s);
    return reply;
}

TEST_F(HttpServerTest, APostWithoutLengthHasAnEmptyBody) {
    ApiHarness::Player p = harness_.registerPlayer();
    std::string reply = rawExchange(port_, "POST /api/levels/17/like HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           "X-KPQ-SESSION-TOKEN: " +
                                               p.token + "\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find("\"likes\":1"), std::string::npos) << reply;
}

TEST_F(HttpServerTest, AccessLogHoldsNoTokens) {
    auto registered = client_->Post("/api/user/registerNew", "{}", "application/json");
    ASSERT_TRUE(registered);
    std::string token = json::parse(registered->body)["user"]["token"];
    httplib::Headers session = {{"X-KPQ-SESSION-TOKEN", token}};
    int64_t id = harness_.publish({0, token, ""});
    ASSERT_GT(id, 0);
    auto help = client_->Get("/api/levels/" + std::to_string(id) + "/help", session);
    ASSERT_TRUE(help);
    std::string helpToken = json::parse(help->body)["token"];
    client_->Get("/api/levels/help/" + helpToken, session);
    client_->Get("/api/admin/levels", httplib::Headers{{"X-KPQ-SESSION-TOKEN", ApiHarness::kAdminToken}});
    client_->Get("/api/levels/finished?lastUpdate=5", session);

    // The library writes a request's line after its reply has gone out: wait for the fifth line.
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text = readLog();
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

} // namespace
} // namespace servertest
