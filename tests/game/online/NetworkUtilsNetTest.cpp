/*
 * Sends real HTTP requests through the game's network layer to a loopback server and checks both
 * ends: the target, headers and body the server recorded, and the result each callback received.
 * Callbacks run only once the main thread's queue is drained, so tests issue requests, call
 * finishRequests() and compare afterwards. The recurring concerns are which session token a
 * request carries, when a 403 ends the player's session, and the order in which queued requests
 * complete. The configuration and the account are shared state, so looped cases set them again in
 * each round.
 */
#include "game/online/NetworkUtils.h"

#include "game/base/BuildConfig.h"
#include "game/online/AccountManager.h"
#include "game/storage/EncryptedFile.h"

#include "engine/base/MainThreadQueue.h"
#include "engine/platform/HttpClient.h"
#include "tests/support/GameServerFixture.h"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>

#include <optional>
#include <thread>

using game::AccountManager;
using game::NetworkUtils;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// One completed request as its callback saw it. The defaulted comparison lets whole vectors of
// replies be checked at once, order included.
struct Reply {
    bool ok;
    std::string body;
    bool operator==(const Reply&) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print readable
// failures; it has to stay next to Reply.
std::ostream& operator<<(std::ostream& out, const Reply& reply) {
    return out << "(" << reply.ok << ", \"" << reply.body << "\")";
}

struct NetworkUtilsNetTest : testsupport::GameServerFixture {
    std::vector<Reply> replies;

    // The callback keeps a pointer to the fixture, so requests that use it must finish while the
    // fixture still exists.
    NetworkUtils::Callback record() {
        return [this](bool ok, const std::string& body) { replies.push_back({ok, body}); };
    }
    // Our own headers, in arrival order (the transport adds Host, User-Agent and Accept before them).
    static std::vector<std::string> gameHeaders(const RecordedRequest& request) {
        // Gives entries such as "Accept-Encoding:gzip" and leaves other headers out. Callers
        // compare the complete list, so a content or session header that should not be there fails
        // the test as well.
        std::vector<std::string> names;
        for (const auto& [name, value] : request.headers)
            if (name == "Accept-Encoding" || name == "X-KPQ-SESSION-TOKEN" || name == "Content-Type" ||
                name == "Content-Length")
                names.push_back(name + ":" + value);
        return names;
    }
};

} // namespace

TEST_F(NetworkUtilsNetTest, PathsBecomeUrlsAndCarryTheRightSessionToken) {
    struct Case {
        std::string path;
        std::string playerToken;
        std::string adminToken;
        std::string target;                 // what the server sees
        std::optional<std::string> session; // the session header's value, none when absent
    };
    // Same server, and "admin" in the path, but not below the API base. This shows that the base
    // address decides about the token, not the host or the words in the path.
    const std::string outside = server.url("/cdn/admin/levels");
    // The administrator token is used when it is configured and the path relative to the API base
    // starts with "admin/". Otherwise the player's token goes along, or no session header at all
    // if that is empty.
    const Case cases[] = {
        {"levels/42/like", "tok", "", "/api/levels/42/like", "tok"},
        {"levels/42/like", "", "", "/api/levels/42/like", std::nullopt},
        {"levels/finished?lastUpdate=7", "tok", "", "/api/levels/finished?lastUpdate=7", "tok"},
        {"admin/levels", "tok", "adm", "/api/admin/levels", "adm"},
        {"admin/levels", "", "adm", "/api/admin/levels", "adm"},
        // Without a configured administrator token an administrator path is an ordinary one.
        {"admin/levels", "tok", "", "/api/admin/levels", "tok"},
        // "admin" elsewhere in the path is no administrator path.
        {"levels/code/badminton", "tok", "adm", "/api/levels/code/badminton", "tok"},
        {"levels/admin/1", "tok", "adm", "/api/levels/admin/1", "tok"},
        // An absolute URL under the API base is treated like its relative path.
        {apiBase() + "user/fans", "tok", "adm", "/api/user/fans", "tok"},
        {apiBase() + "admin/spams", "tok", "adm", "/api/admin/spams", "adm"},
        // Outside the API base no token travels, whatever the path holds.
        {outside, "tok", "adm", "/cdn/admin/levels", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " player=" + c.playerToken + " admin=" + c.adminToken);
        replies.clear();
        // The server's record grows over all rounds, so each one checks that exactly one request
        // was added and then looks at the last.
        size_t before = server.requestCount();
        if (c.playerToken.empty())
            AccountManager::getInstance()->signOut();
        else
            signIn(c.playerToken);
        nimbo::BuildConfig::shared().adminToken = c.adminToken;
        NetworkUtils::GET(c.path, record());
        finishRequests();
        auto seen = server.requests();
        ASSERT_EQ(seen.size(), before + 1);
        const RecordedRequest& request = seen.back();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, c.target);
        // The order matters in this comparison: the encoding header comes before the session
        // header.
        std::vector<std::string> expected{"Accept-Encoding:gzip"};
        if (c.session)
            expected.push_back("X-KPQ-SESSION-TOKEN:" + *c.session);
        EXPECT_EQ(gameHeaders(request), expected);
        EXPECT_EQ(request.body, "");
    }
}

TEST_F(NetworkUtilsNetTest, BodiesAndContentHeadersArriveAsBuilt) {
    signIn("tok");
    // A zero byte, a byte above 0x7f and a line end would be cut off or altered if the body were
    // handled as text anywhere on the way.
    const std::vector<uint8_t> bytes{0x00, 0x01, 0xff, '\r', '\n'};
    NetworkUtils::POST("user/update", nlohmann::json{{"name", "Zoë"}, {"avatar", "a 1"}, {"n", {1, 2}}},
                       record());
    // A null value, an empty object, an empty array and nullptr all mean "no body"; these four are
    // requests 1 to 4 below.
    NetworkUtils::POST("levels/1/like", nlohmann::json(), record());
    NetworkUtils::POST("levels/1/like", nlohmann::json::object(), record());
    NetworkUtils::POST("levels/1/like", nlohmann::json::array(), record());
    NetworkUtils::POST("levels/1/report", nullptr, record());
    NetworkUtils::POST("levels", &bytes, record());
    NetworkUtils::DELETE("levels/9", record());
    finishRequests();

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 7u);
    // Keys come out sorted and without spaces, and "ë" stays as its two UTF-8 bytes instead of an
    // escape. The length header counts bytes, so this text gives 40 although it has 39 characters.
    const std::string json = "{\"avatar\":\"a 1\",\"n\":[1,2],\"name\":\"Zo\xc3\xab\"}";
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(gameHeaders(seen[0]),
              (std::vector<std::string>{"Accept-Encoding:gzip", "X-KPQ-SESSION-TOKEN:tok",
                                        "Content-Type:application/json",
                                        "Content-Length:" + std::to_string(json.size())}));
    for (size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].method, "POST");
        EXPECT_EQ(seen[i].body, "");
        EXPECT_FALSE(seen[i].hasHeader("Content-Type"));
        // The transport frames an empty POST with "Content-Length: 0"; the game adds no content headers.
        EXPECT_EQ(seen[i].header("Content-Length"), "0");
        EXPECT_EQ(gameHeaders(seen[i]),
                  (std::vector<std::string>{"Accept-Encoding:gzip", "X-KPQ-SESSION-TOKEN:tok",
                                            "Content-Length:0"}));
    }
    // The explicit length is needed because a string built from a plain literal would end at the
    // first zero byte.
    EXPECT_EQ(seen[5].body, std::string("\x00\x01\xff\r\n", 5));
    EXPECT_EQ(gameHeaders(seen[5]),
              (std::vector<std::string>{"Accept-Encoding:gzip", "X-KPQ-SESSION-TOKEN:tok",
                                        "Content-Type:application/octet-stream", "Content-Length:5"}));
    EXPECT_EQ(seen[6].method, "DELETE");
    EXPECT_EQ(seen[6].target, "/api/levels/9");
    EXPECT_EQ(seen[6].body, "");
    EXPECT_EQ(replies.size(), 7u) << "every request completes once, a 404 included";
}

TEST_F(NetworkUtilsNetTest, RepliesAreJudgedByStatusAndA403SignsOutFirst) {
    signIn("tok", 7);
    server.on("GET", "/api/levels/1", [](auto&) { return LoopbackReply::json(200, R"({"id":1})"); });
    server.on("GET", "/api/levels/2", [](auto&) { return LoopbackReply::text(404, "no such level"); });
    server.on("GET", "/api/levels/4", [](auto&) { return LoopbackReply::text(500, "oops"); });
    NetworkUtils::GET("levels/1", record());
    NetworkUtils::GET("levels/2", record());
    NetworkUtils::GET("levels/4", record());
    finishRequests();
    // A failed request still hands over the server's text, so callers can read the reason; only
    // the flag tells success from failure.
    EXPECT_EQ(replies,
              (std::vector<Reply>{{true, R"({"id":1})"}, {false, "no such level"}, {false, "oops"}}));
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn()) << "only a 403 ends the session";

    server.on("GET", "/api/levels/3", [](auto&) { return LoopbackReply::text(403, "bad session"); });
    // Optional, so that a callback that never ran is not mistaken for one that found the player
    // signed out.
    std::optional<bool> signedInDuringCallback;
    NetworkUtils::GET("levels/3", [&](bool ok, const std::string& body) {
        signedInDuringCallback = AccountManager::getInstance()->isSignIn();
        replies.push_back({ok, body});
    });
    finishRequests();
    ASSERT_TRUE(signedInDuringCallback.has_value());
    // The session ends before the callback runs, so code in a callback already sees the signed-out
    // state.
    EXPECT_FALSE(*signedInDuringCallback);
    EXPECT_EQ(replies.back(), (Reply{false, "bad session"}));
    auto file =
        game::EncryptedFile::readObject(AccountManager::kFileName, nimbo::BuildConfig::shared().accountKey);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, nlohmann::json(game::Account())) << "the file holds the empty account";

    // This path was sent with a token at the start of the test; after the 403 the same request
    // carries none.
    NetworkUtils::GET("levels/1", record());
    finishRequests();
    EXPECT_FALSE(server.requests().back().hasHeader("X-KPQ-SESSION-TOKEN"));
}

TEST_F(NetworkUtilsNetTest, A403EndsOnlyTheSessionTheRequestCarried) {
    server.onAny([](auto&) { return LoopbackReply::text(403, "denied"); });
    // What counts is the token the request carried. An administrator path without a configured
    // token travels with the player's, so a 403 there ends the session; with "adm", or outside the
    // API base, it does not.
    const struct {
        const char* what;
        std::string path;
        std::string adminToken;
        bool signedOut;
    } cases[] = {
        {"the player's session", "levels/1", "", true},
        {"an administrator path without a configured token", "admin/levels", "", true},
        {"the administrator token", "admin/levels", "adm", false},
        {"another host", server.url("/cdn/a.png"), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        replies.clear();
        // Needed in every round, since the previous case may have ended the session.
        signIn("tok", 7);
        nimbo::BuildConfig::shared().adminToken = c.adminToken;
        NetworkUtils::GET(c.path, record());
        finishRequests();
        EXPECT_EQ(replies, (std::vector<Reply>{{false, "denied"}}));
        EXPECT_EQ(AccountManager::getInstance()->isSignIn(), !c.signedOut);
    }

    // The reply to a request sent under an account the player has left since ends nothing.
    signIn("old", 7);
    NetworkUtils::GET("levels/1", record());
    // The account changes while the request is still open. Its 403 is handled only in
    // finishRequests(), when the current token is "new" and no longer the "old" one that was
    // refused, so the new session stays.
    ASSERT_TRUE(AccountManager::getInstance()->saveAndNotify(R"({"user":{"id":9,"token":"new"}})", false));
    finishRequests();
    EXPECT_EQ(server.requests().back().header("X-KPQ-SESSION-TOKEN"), "old");
    EXPECT_EQ(AccountManager::getInstance()->getToken(), "new");
}

TEST_F(NetworkUtilsNetTest, NoReplyGivesFalseAndAnEmptyBody) {
    signIn("tok");
    // Nothing listens on this port, so the connection is refused at once and the test needs no
    // time-out.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::unusedPort()) + "/api/";
    // Names under .invalid are reserved and never resolve, so this request cannot reach a real
    // host.
    const std::string plainRemote = "http://tessaly.invalid/api/";
    for (const std::string& base : {refused, plainRemote}) {
        SCOPED_TRACE(base);
        replies.clear();
        nimbo::BuildConfig::shared().apiBaseUrl = base;
        NetworkUtils::GET("levels/hot", record());
        finishRequests();
        EXPECT_EQ(replies, (std::vector<Reply>{{false, ""}}));
    }
    // Only an answer from the server can end a session; being offline leaves the player signed in.
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());
}

TEST_F(NetworkUtilsNetTest, RequestsCompleteInTheOrderIssued) {
    server.on("GET", "/api/slow", [](auto&) {
        auto reply = LoopbackReply::text(200, "slow");
        // The delay is what gives the test its meaning: if requests ran side by side, "fast" would
        // arrive well before "slow".
        reply.delaySeconds = 0.2;
        return reply;
    });
    server.on("POST", "/api/fast", [](auto&) { return LoopbackReply::text(200, "fast"); });
    NetworkUtils::GET("slow", record());
    NetworkUtils::POST("fast", nullptr, record());
    NetworkUtils::GET("slow", nullptr); // no callback: sent all the same
    finishRequests();
    // Two replies for three requests: the last one had no callback but still reached the server,
    // as the count below shows.
    EXPECT_EQ(replies, (std::vector<Reply>{{true, "slow"}, {true, "fast"}}));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(NetworkUtilsNetTest, AnUnansweredRequestHoldsBackTheRestOnlyUntilItsTimeOut) {
    server.on("GET", "/api/stalled", [](auto&) {
        auto reply = LoopbackReply::text(200, "late");
        reply.stall = true;
        return reply;
    });
    server.on("GET", "/api/fast", [](auto&) { return LoopbackReply::text(200, "fast"); });
    server.on("GET", "/promo/api/ping", [](auto&) { return LoopbackReply::text(200, "promo"); });
    // A steady clock, so a change of the system time during the wait cannot disturb the limits
    // checked at the end.
    auto start = std::chrono::steady_clock::now();
    NetworkUtils::GET("stalled", record());
    // Queued behind the stalled request, it can only be answered after that one has given up.
    NetworkUtils::GET("fast", record());

    // The promotion server's request has a worker of its own: it is answered while the game server's
    // request still waits.
    bool promoDone = false;
    eng::HttpRequest promo;
    promo.url = server.url("/promo/api/ping");
    promo.callback = [&](const eng::HttpResponse& response) { promoDone = response.status == 200; };
    NetworkUtils::promotionClient().send(std::move(promo));
    // Waits at most 300 times 10 ms, about 3 seconds, which is well below the 9 seconds the
    // stalled request is expected to hold its queue.
    for (int i = 0; i < 300 && !promoDone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The callback runs on this thread and only from here; sleeping alone would never set
        // promoDone.
        eng::MainThreadQueue::shared().drain();
    }
    EXPECT_TRUE(promoDone);
    // The loop drained the same main thread queue, so an early answer to the game's requests would
    // have shown up here.
    EXPECT_TRUE(replies.empty()) << "the game server's requests are still waiting";

    finishRequests();
    auto waited = std::chrono::steady_clock::now() - start;
    // The stalled request ends as a failure with an empty body, never with "late", and the one
    // behind it is then served normally.
    EXPECT_EQ(replies, (std::vector<Reply>{{false, ""}, {true, "fast"}}));
    // The lower limit shows that the request really waited for its time-out and did not fail early
    // for some other reason.
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_LT(waited, std::chrono::seconds(20)) << "the stalled request gave up after its time-out";
}

TEST_F(NetworkUtilsNetTest, OutsideTextStaysOneSegmentOfThePath) {
    // Letters, digits, "-", "_" and "~" stay as they are. Dots are escaped too, so that ".."
    // cannot act as a step up in the path, and a slash becomes %2F. Escaping works byte by byte:
    // "é" is two bytes in UTF-8 and gives %C3%A9.
    const std::pair<std::string, std::string> cases[] = {
        {"AbC-12_x~", "AbC-12_x~"},
        {"../../admin/levels", "%2E%2E%2F%2E%2E%2Fadmin%2Flevels"},
        {"a?lastUpdate=1#x", "a%3FlastUpdate%3D1%23x"},
        {"é %", "%C3%A9%20%25"},
        {"..", "%2E%2E"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(NetworkUtils::escapePathSegment(text), escaped);
        // Sends the escaped text for real, because the HTTP layer could still decode or shorten
        // the path on its own.
        NetworkUtils::GET("levels/code/" + NetworkUtils::escapePathSegment(text), record());
    }
    finishRequests();
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].target, "/api/levels/code/" + cases[i].second);
        // The "?" in one of the texts was escaped, so the server sees no query at all.
        EXPECT_EQ(seen[i].query, "");
    }
}
