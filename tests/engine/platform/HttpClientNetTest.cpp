/*
 * Tests the HTTP client against real sockets on the loopback interface. Requests are queued with
 * send, carried out in order by a worker, and their responses handed to callbacks when the
 * main-thread queue is drained. The fixture's callback collects them in responses, which the tests
 * read after finish. Failures in transport, limits or URL checks use the same path and arrive with
 * status 0 and an error text, while any complete reply keeps the server's status. Stopping the
 * client is the exception, as it drops callbacks altogether.
 */
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpTransferInternal.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/Clock.h"
#include "engine/base/MainThreadQueue.h"

#include "tests/support/LoopbackServer.h"
#include "tests/support/SelfSignedTlsServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace eng;
using testsupport::LoopbackReply;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

namespace {

struct HttpClientNetTest : testing::Test {
    LoopbackServer server;
    HttpClient client;
    std::vector<HttpResponse> responses;

    // Builds a request whose callback stores a copy of the response in the fixture. It captures
    // this, so the fixture has to outlive every pending callback.
    HttpRequest request(HttpMethod method, const std::string& target) {
        HttpRequest r;
        r.method = method;
        r.url = server.url(target);
        r.callback = [this](const HttpResponse& response) { responses.push_back(response); };
        return r;
    }
    // Waits for the worker, then runs the completions as the director would.
    void finish() {
        BackgroundWork::waitForAll();
        MainThreadQueue::shared().drain();
    }
    // For tests that send a single request. The list is not cleared afterwards, so a second call
    // in the same test would fail the count of one.
    HttpResponse sendAndWait(HttpRequest r) {
        client.send(std::move(r));
        finish();
        EXPECT_EQ(responses.size(), 1u);
        return responses.empty() ? HttpResponse() : responses.back();
    }
};

// Elapsed time since an earlier reading of the monotonic clock, which is unaffected by changes to
// the system time.
double seconds(int64_t fromNanos) {
    return double(Clock::monotonicNanos() - fromNanos) / 1e9;
}

} // namespace

TEST_F(HttpClientNetTest, MethodTargetHeadersAndBodyArriveAsSent) {
    // The length is given explicitly because the data starts with a zero byte: a constructor that
    // looked for the terminator would produce an empty string.
    const std::string binary("\x00\x01\xff{\"a\":1}\r\n", 12);
    const struct {
        HttpMethod method;
        const char* name;
        std::string body;
    } cases[] = {{HttpMethod::kGet, "GET", ""},
                 {HttpMethod::kPost, "POST", binary},
                 {HttpMethod::kPost, "POST", std::string(5000, 'x')},
                 {HttpMethod::kDelete, "DELETE", ""}};
    // All four requests are queued before any waiting. Matching seen[i] to cases[i] below works
    // only because they are sent in the order issued.
    for (const auto& c : cases) {
        HttpRequest r = request(c.method, "/api/levels/42/like?lastUpdate=7&x=a%20b");
        r.headers = {"Accept-Encoding:gzip", "X-KPQ-SESSION-TOKEN:abc",
                     "Content-Type:application/octet-stream", "X-Zeta:last"};
        r.body = c.body;
        client.send(r);
    }
    finish();
    ASSERT_EQ(responses.size(), 4u);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(seen[i].method, cases[i].name);
        EXPECT_EQ(seen[i].path, "/api/levels/42/like");
        EXPECT_EQ(seen[i].query, "lastUpdate=7&x=a%20b");
        EXPECT_EQ(seen[i].body, cases[i].body);
        EXPECT_EQ(seen[i].header("X-KPQ-SESSION-TOKEN"), "abc");
        EXPECT_FALSE(seen[i].hasHeader("Expect")) << "no 100-continue round trip";
        // Our headers arrive in the order given, after the transport's own.
        auto names = seen[i].headerNames();
        std::vector<std::string> ours;
        // Keeps only the names set by this test, so headers the transport adds by itself do not
        // disturb the comparison. rfind with position 0 is a prefix test.
        for (const auto& name : names)
            if (name == "Accept-Encoding" || name.rfind("X-", 0) == 0 || name == "Content-Type")
                ours.push_back(name);
        EXPECT_EQ(ours, (std::vector<std::string>{"Accept-Encoding", "X-KPQ-SESSION-TOKEN", "Content-Type",
                                                  "X-Zeta"}));
        // The transport must not add an Accept-Encoding of its own beside the caller's.
        EXPECT_EQ(std::count(names.begin(), names.end(), "Accept-Encoding"), 1);
    }
}

TEST_F(HttpClientNetTest, RequestsCompleteInTheOrderIssued) {
    server.on("GET", "/slow", [](const RecordedRequest&) {
        auto reply = LoopbackReply::text(200, "slow");
        // The delay gives the second request ample time to overtake the first if the two ever ran
        // side by side.
        reply.delaySeconds = 0.2;
        return reply;
    });
    server.on("GET", "/fast", [](const RecordedRequest&) { return LoopbackReply::text(200, "fast"); });
    auto first = request(HttpMethod::kGet, "/slow");
    first.tag = "first";
    auto second = request(HttpMethod::kGet, "/fast");
    second.tag = "second";
    client.send(first);
    client.send(second);
    finish();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].tag, "first");
    EXPECT_EQ(responses[0].body, "slow");
    EXPECT_EQ(responses[1].tag, "second");
    EXPECT_EQ(responses[1].body, "fast");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/slow");
}

TEST_F(HttpClientNetTest, ErrorStatusesReachTheCallerWithTheirBodies) {
    const std::pair<int, const char*> cases[] = {
        {200, "{\"ok\":1}"}, {403, "bad session"}, {404, "no such level"}, {500, "oops"}};
    for (auto [status, body] : cases) {
        // Status and body are captured by value because the server may call this handler after the
        // loop has moved on.
        server.on("GET", "/s" + std::to_string(status), [status, body](const RecordedRequest&) {
            auto reply = LoopbackReply::text(status, body);
            reply.headers.emplace_back("X-Reason", "test");
            return reply;
        });
        client.send(request(HttpMethod::kGet, "/s" + std::to_string(status)));
    }
    finish();
    ASSERT_EQ(responses.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(responses[i].status, cases[i].first);
        EXPECT_EQ(responses[i].body, cases[i].second);
        // An error status still counts as received, since the server did answer. Among these four
        // only the 200 counts as succeeded.
        EXPECT_TRUE(responses[i].received());
        EXPECT_EQ(responses[i].succeeded(), cases[i].first == 200);
        // The server sent X-Reason, so the lookup ignores letter case.
        EXPECT_EQ(responses[i].header("x-reason"), "test");
        EXPECT_TRUE(responses[i].error.empty());
    }
}

TEST_F(HttpClientNetTest, GzipReplyArrivesDecoded) {
    const std::string text = "{\"levels\":[" + std::string(3000, '7') + "]}";
    server.on("GET", "/levels/hot", [&](const RecordedRequest&) {
        auto reply = LoopbackReply::json(200, text);
        reply.gzip = true;
        return reply;
    });
    auto r = request(HttpMethod::kGet, "/levels/hot");
    r.headers = {"Accept-Encoding:gzip"};
    auto response = sendAndWait(r);
    EXPECT_EQ(response.status, 200);
    // The header still says gzip although the body is already decoded, so a caller must not decode
    // it again on the strength of this header.
    EXPECT_EQ(response.header("Content-Encoding"), "gzip");
    EXPECT_EQ(response.body, text);
}

TEST_F(HttpClientNetTest, RefusedConnectionFailsWithStatusZero) {
    client.setTimeouts(1.0, 2.0);
    HttpRequest r = request(HttpMethod::kGet, "/");
    // Replaces the fixture server's address with a port where nothing listens, so the connection
    // itself is refused.
    r.url = "http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/levels";
    auto response = sendAndWait(r);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_FALSE(response.received());
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientNetTest, StalledServerFailsWithinTheTotalTimeout) {
    server.on("GET", "/stall", [](const RecordedRequest&) {
        LoopbackReply reply;
        reply.stall = true;
        return reply;
    });
    // The second value is the limit on the whole request, 0.3 s here. The bound of 5 s below is
    // loose on purpose, to allow for a slow machine.
    client.setTimeouts(1.0, 0.3);
    auto start = Clock::monotonicNanos();
    auto response = sendAndWait(request(HttpMethod::kGet, "/stall"));
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_LT(seconds(start), 5.0);
}

TEST_F(HttpClientNetTest, CutReplyIsAFailureNotASuccess) {
    server.on("GET", "/cut", [](const RecordedRequest&) {
        auto reply = LoopbackReply::text(200, std::string(10000, 'c'));
        // The server closes after 100 bytes of a reply announcing far more. The caller sees
        // neither the 200 nor the partial body, so it cannot mistake the fragment for a full
        // answer.
        reply.cutAfterBytes = 100;
        return reply;
    });
    auto response = sendAndWait(request(HttpMethod::kGet, "/cut"));
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.succeeded());
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientNetTest, ReplyOverTheSizeLimitFails) {
    server.on("GET", "/big", [](const RecordedRequest&) {
        // 64 KiB of one repeated letter compresses to far less than the 32 KiB limit, so the
        // request can fail only if the size is counted after decoding.
        auto reply = LoopbackReply::text(200, std::string(64 * 1024, 'b'));
        reply.gzip = true; // the limit counts decoded bytes
        return reply;
    });
    HttpSettings settings = client.getSettings();
    settings.maxReplyBytes = 32 * 1024;
    client.setSettings(settings);
    auto response = sendAndWait(request(HttpMethod::kGet, "/big"));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.error, "reply larger than the limit");
}

TEST_F(HttpClientNetTest, RedirectsAreNotFollowed) {
    server.on("GET", "/old", [&](const RecordedRequest&) {
        auto reply = LoopbackReply::text(302, "moved");
        reply.headers.emplace_back("Location", server.url("/new"));
        return reply;
    });
    auto response = sendAndWait(request(HttpMethod::kGet, "/old"));
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.header("Location"), server.url("/new"));
    // One request in total means that /new was never fetched. The caller gets the 302 and its
    // Location and decides for itself.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpClientNetTest, OnlyHttpsAndLoopbackHttpAreAllowed) {
    const char* refused[] = {"http://example.com/api/", "http://10.0.0.1/",   "http://127.0.0.1.example.com/",
                             "ftp://127.0.0.1/",        "file:///etc/passwd", "not a url"};
    for (const char* url : refused) {
        HttpRequest r = request(HttpMethod::kGet, "/");
        r.url = url;
        client.send(r);
    }
    // A header with a line break could smuggle another header or request.
    HttpRequest injected = request(HttpMethod::kGet, "/");
    injected.headers = {"X-KPQ-SESSION-TOKEN:abc\r\nX-Admin:1"};
    client.send(injected);
    finish();
    // Refused requests still call back: six URLs and the one bad header make seven responses.
    ASSERT_EQ(responses.size(), std::size(refused) + 1);
    for (const auto& response : responses) {
        EXPECT_EQ(response.status, 0) << response.url;
        EXPECT_FALSE(response.error.empty()) << response.url;
    }
    // The request with the bad header had a valid address on this server, so a count of zero shows
    // it was stopped before being sent.
    EXPECT_EQ(server.requestCount(), 0u);

    const char* allowed[] = {"https://api.example.com/api/", "http://127.0.0.1:8080/", "http://127.9.0.1/",
                             "http://localhost/", "http://[::1]:99/"};
    for (const char* url : allowed) {
        std::string error;
        EXPECT_TRUE(HttpTransfer::isAllowedUrl(url, error)) << url << ": " << error;
    }
}

TEST_F(HttpClientNetTest, StoppingAbortsARunningRequestWithoutCallingBack) {
    server.on("GET", "/stall", [](const RecordedRequest&) {
        LoopbackReply reply;
        reply.stall = true;
        return reply;
    });
    client.send(request(HttpMethod::kGet, "/stall"));
    client.send(request(HttpMethod::kGet, "/never"));
    // Waits until the first request has reached the server, so that stop() meets a transfer in
    // progress and not merely two queued requests.
    ASSERT_TRUE(server.waitForRequests(1));
    auto start = Clock::monotonicNanos();
    client.stop();
    EXPECT_LT(seconds(start), 5.0) << "the stalled transfer is aborted, not waited out";
    // Draining after the stop would run any completion that had been posted, so the empty list
    // proves that neither request called back.
    MainThreadQueue::shared().drain();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(server.requestCount(), 1u) << "queued requests are dropped";
}

TEST_F(HttpClientNetTest, UntrustedCertificateIsRefused) {
    testsupport::SelfSignedTlsServer tls;
    ASSERT_TRUE(tls.running()) << "could not start the HTTPS test server";
    HttpRequest r = request(HttpMethod::kGet, "/");
    r.url = tls.url("/api/user/registerNew");
    // The server's certificate is signed by itself, so verification fails during the TLS
    // handshake, before any part of the HTTP request goes out.
    auto response = sendAndWait(r);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(response.body.empty());
    EXPECT_EQ(tls.requestCount(), 0) << "nothing was sent to an unverified peer";
}
