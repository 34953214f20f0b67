// The game's API on both databases, called in-process.
#include "server/Crypto.h"
#include "server/DailyCalendar.h"
#include "server/Seeder.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace servertest {
namespace {

using json = nlohmann::json;
using server::CivilDate;
using server::DailyCalendar;

// Checks the game's API by sending requests straight to a server object and comparing status codes
// and JSON bodies. SetUp gives every test its own harness, so a test starts with a fresh database
// and a clock that moves only when the test moves it. Tests create players and levels through the
// harness, act as them by passing their tokens, then read the result back through other routes.
// The suites at the end run the same bodies once per backend, so an expectation has to hold on
// both. Derived fixtures change only the server configuration, through tune.
class ApiTest : public testing::TestWithParam<Backend> {
protected:
    // The harness is built here and not in a constructor because startTime and tune are virtual:
    // during base construction the overrides of a derived fixture would not be reached.
    void SetUp() override {
        // The callback captures this, which is fine because the fixture owns the harness and so
        // outlives it.
        harness_ =
            std::make_unique<ApiHarness>(GetParam(), startTime(), [this](server::ApiConfig& c) { tune(c); });
        // The macro returns from the function it stands in, so it must stay directly in SetUp.
        // After a failure or skip here googletest does not run the test body, which is why the
        // tests can use h() without checking error() themselves.
        SKIP_WITHOUT_BACKEND(harness_->error());
    }
    // A fixed start keeps timestamps the same from run to run. An override takes effect when SetUp
    // builds the harness.
    virtual int64_t startTime() const { return 1'790'000'000; }
    virtual void tune(server::ApiConfig&) {}

    // Usable only once SetUp has made the harness; before that the pointer is null.
    ApiHarness& h() { return *harness_; }
    // Keeps the order of the list, so one comparison with an expected vector checks membership and
    // ranking together. An empty list gives an empty vector. Every element must have a numeric
    // "id", since reading a missing key of a const json object is undefined.
    std::vector<int64_t> ids(const json& list) {
        std::vector<int64_t> out;
        for (const auto& level : list)
            out.push_back(level["id"].get<int64_t>());
        return out;
    }

    std::unique_ptr<ApiHarness> harness_;
};

// Registers without a token, then looks into the table itself, because no reply would show in what
// form the token is stored.
TEST_P(ApiTest, RegistersAnonymousAccountsAndKeepsOnlyTokenDigests) {
    auto reply = h().post("user/registerNew", {{"country", "DE"}, {"timezone", "Europe/Berlin"}}, "");
    ASSERT_EQ(reply.status, 200) << reply.text;
    const json& user = reply.body["user"];
    // Low ids are kept apart from new players: the administrator test finds the official author
    // under id 8.
    EXPECT_GE(user["id"].get<int64_t>(), 1000);
    EXPECT_EQ(user["name"], "");
    EXPECT_EQ(user["country"], "DE");
    std::string token = user["token"];
    EXPECT_EQ(token.size(), 64u) << "256 random bits in hexadecimal";
    EXPECT_FALSE(user["shareCode"].get<std::string>().empty());

    // The row must exist here, as the result of queryOne is dereferenced at once; the registration
    // above has just made it.
    std::string stored;
    h().db().transaction([&](server::DbConnection& c) {
        stored =
            c.queryOne("SELECT token_hash FROM users WHERE id = ?", {user["id"].get<int64_t>()})->getText(0);
    });
    // Token and digest are both 64 hexadecimal digits, so length cannot tell them apart.
    // Recomputing the digest from the token shows which one was stored.
    EXPECT_NE(stored, token);
    EXPECT_EQ(stored, server::Crypto::sha256Hex(token));

    // An empty object is enough to register: country and timezone are optional. Two accounts must
    // share neither token nor share code.
    auto second = h().post("user/registerNew", json::object(), "");
    EXPECT_NE(second.body["user"]["token"], user["token"]);
    EXPECT_NE(second.body["user"]["shareCode"], user["shareCode"]);
}

// Separates three cases that a client treats differently: no token, a token the server does not
// know, and a valid token on a route that fails for another reason.
TEST_P(ApiTest, SessionRulesAnswer403OnlyForUnknownTokens) {
    ApiHarness::Player alice = h().registerPlayer("alice");
    int64_t level = h().publish(alice);

    // Public reads work without a session, and "liked" is false then.
    auto anonymous = h().get("levels/recent");
    ASSERT_EQ(anonymous.status, 200);
    ASSERT_EQ(anonymous.body["levels"].size(), 1u);
    EXPECT_EQ(anonymous.body["levels"][0]["liked"], false);
    EXPECT_EQ(h().get("levels/" + std::to_string(level)).status, 200);
    EXPECT_EQ(h().get("levels/" + std::to_string(level) + "/comments").status, 200);

    // A present but unknown token is 403 everywhere, reads included.
    EXPECT_EQ(h().get("levels/recent", "0123abcd").status, 403);
    EXPECT_EQ(h().post("levels/" + std::to_string(level) + "/like", nullptr, "0123abcd").status, 403);
    // Registration needs no session, yet a bad token still fails it. The token is judged before
    // the route's own rules matter.
    EXPECT_EQ(h().post("user/registerNew", json::object(), "0123abcd").status, 403);
    // Writes and the player's own lists without a token: 401, which does not sign anyone out.
    for (std::string path :
         {"levels/my", "levels/liked", "messages", "user/following", "user/fans", "user/re"})
        EXPECT_EQ(h().get(path).status, 401) << path;
    EXPECT_EQ(h().post("levels/" + std::to_string(level) + "/like", nullptr, "").status, 401);

    // The session is valid here, so 501 comes from the route itself and not from the session
    // check.
    auto bound = h().post("user/bindFacebook", {{"uid", "1"}}, alice.token);
    EXPECT_EQ(bound.status, 501);
    EXPECT_EQ(bound.body["error"], "not_available");
    // An unknown path gives 404, while a known path with the wrong method gives 405.
    EXPECT_EQ(h().get("no/such/path").status, 404);
    EXPECT_EQ(h().call("DELETE", "levels/recent").status, 405);
}

TEST_P(ApiTest, UpdatesNameAndAvatarWithinLimits) {
    ApiHarness::Player p = h().registerPlayer();
    // Blanks around the name are trimmed, but the one between the words stays.
    auto reply = h().post("user/update", {{"name", "  Pixel Fan  "}, {"avatar", "avatar/cat"}}, p.token);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.body["user"]["name"], "Pixel Fan");
    EXPECT_EQ(reply.body["user"]["avatar"], "avatar/cat");
    // The limit is 30 characters, so 31 is the first length refused and 30 the last accepted.
    EXPECT_EQ(h().post("user/update", {{"name", std::string(31, 'x')}}, p.token).status, 400);
    EXPECT_EQ(h().post("user/update", {{"name", std::string(30, 'x')}}, p.token).status, 200);
    // Thirty characters of two bytes each are thirty characters.
    std::string accents;
    // Builds 60 bytes of UTF-8. A limit counted in bytes would refuse this name.
    for (int i = 0; i < 30; ++i)
        accents += "\xc3\xa9";
    EXPECT_EQ(h().post("user/update", {{"name", accents}}, p.token).status, 200);
    auto byCode = h().get("user/code/" + p.shareCode);
    ASSERT_EQ(byCode.status, 200);
    EXPECT_EQ(byCode.body["name"], accents);
    // The later updates sent only a name, so the avatar surviving them shows that omitted fields
    // keep their value.
    EXPECT_EQ(byCode.body["avatar"], "avatar/cat");
}

// Follows one level through each way of reading it: by id, as bare picture data, by share code and
// in the author's own list.
TEST_P(ApiTest, PublishesValidLevelsAndServesThemBack) {
    ApiHarness::Player alice = h().registerPlayer("alice");
    auto reply = h().post("levels", ApiHarness::sampleLevel("  Sly Fox "), alice.token);
    ASSERT_EQ(reply.status, 200) << reply.text;
    int64_t id = reply.body["id"];
    EXPECT_GE(id, 100000) << "server ids stay out of the built-in range";
    std::string code = reply.body["shareCode"];

    auto record = h().get("levels/" + std::to_string(id));
    ASSERT_EQ(record.status, 200);
    EXPECT_EQ(record.body["name"], "Sly Fox");
    EXPECT_EQ(record.body["shareCode"], code);
    EXPECT_EQ(record.body["user"]["id"], alice.id);
    EXPECT_EQ(record.body["user"]["name"], "alice");
    // Only the shapes are compared, because the sample made here has the default name and the
    // published one does not.
    EXPECT_EQ(record.body["data"]["shapes"], ApiHarness::sampleLevel()["data"]["shapes"]);

    // This route puts name and speed at the top of the reply, whereas the record above keeps the
    // picture under "data".
    auto picture = h().get("levels/" + std::to_string(id) + "/data");
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body["name"], "Sly Fox");
    EXPECT_DOUBLE_EQ(picture.body["speed"].get<double>(), 0.5);

    auto byCode = h().get("levels/code/" + code);
    ASSERT_EQ(byCode.status, 200);
    EXPECT_EQ(byCode.body["id"], id);
    EXPECT_EQ(h().get("levels/code/NOSUCHCODE").status, 404);
    EXPECT_EQ(h().get("levels/17").status, 404) << "built-in levels live in the game";

    auto mine = h().get("levels/my", alice.token);
    EXPECT_EQ(mine.body["user"]["created_count"], 1);
    EXPECT_EQ(ids(mine.body["levels"]), std::vector<int64_t>{id});

    // The name is acceptable, so the refusal can only come from the empty list of shapes. The
    // error code tells the client which rule failed.
    auto refused = h().post("levels", {{"name", "x"}, {"data", {{"shapes", json::array()}}}}, alice.token);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["error"], "too_few_pieces");
}

// Tries each change first as another player and then as the author, reading the level back in
// between to see that a refused change left no trace.
TEST_P(ApiTest, OnlyTheAuthorUpdatesOrDeletes) {
    ApiHarness::Player alice = h().registerPlayer("alice");
    ApiHarness::Player bob = h().registerPlayer("bob");
    int64_t id = h().publish(alice, "First");
    std::string path = "levels/" + std::to_string(id);

    // Another player's level answers 409 and not 403, which the session rules reserve for unknown
    // tokens.
    EXPECT_EQ(h().post(path, ApiHarness::sampleLevel("Bob's"), bob.token).status, 409);
    EXPECT_EQ(h().call("DELETE", path, nullptr, bob.token).status, 409);
    EXPECT_EQ(h().get(path).body["name"], "First");

    auto updated = h().post(path, ApiHarness::sampleLevel("Second"), alice.token);
    ASSERT_EQ(updated.status, 200);
    // An update keeps the id, and the author's list below still has one entry: the level is
    // replaced, not published again.
    EXPECT_EQ(updated.body["id"], id);
    EXPECT_EQ(h().get(path).body["name"], "Second");
    EXPECT_EQ(h().get("levels/my", alice.token).body["levels"].size(), 1u);

    EXPECT_EQ(h().call("DELETE", path, nullptr, alice.token).status, 200);
    EXPECT_EQ(h().get(path).status, 404);
    // Deleting twice is not silently accepted; the second call finds no level.
    EXPECT_EQ(h().call("DELETE", path, nullptr, alice.token).status, 404);
    // Posting to an id that does not exist never creates a level under it.
    EXPECT_EQ(h().post("levels/999999", ApiHarness::sampleLevel(), alice.token).status, 404);
}

// Publishes at 0, 3600 and 3660 seconds, so that every pair has a clear order in time and the hot
// list can differ from it only through likes.
TEST_P(ApiTest, HotRankingIgnoresSelfLikesAndRecentIsNewestFirst) {
    ApiHarness::Player alice = h().registerPlayer("alice");
    ApiHarness::Player bob = h().registerPlayer("bob");
    ApiHarness::Player carol = h().registerPlayer("carol");
    int64_t old = h().publish(bob, "Old");
    h().advance(3600);
    int64_t selfLiked = h().publish(alice, "Self");
    h().advance(60);
    int64_t plain = h().publish(carol, "Plain");

    EXPECT_EQ(ids(h().get("levels/recent").body["levels"]), (std::vector<int64_t>{plain, selfLiked, old}));

    // The self-like is accepted with 200 even though the ranking leaves it out.
    EXPECT_EQ(h().post("levels/" + std::to_string(selfLiked) + "/like", nullptr, alice.token).status, 200);
    auto liked = h().post("levels/" + std::to_string(old) + "/like", nullptr, carol.token);
    EXPECT_EQ(liked.body["likes"], 1);
    // Liking twice changes nothing.
    EXPECT_EQ(h().post("levels/" + std::to_string(old) + "/like", nullptr, carol.token).body["likes"], 1);

    // The old level's one like from someone else beats the newer self-liked one; without likes, newest first.
    EXPECT_EQ(ids(h().get("levels/hot").body["levels"]), (std::vector<int64_t>{old, plain, selfLiked}));

    // "liked" depends on who asks: the same list is read with carol's token and then without one.
    json asCarol = h().get("levels/hot", carol.token).body["levels"];
    EXPECT_EQ(asCarol[0]["liked"], true);
    EXPECT_EQ(asCarol[1]["liked"], false);
    EXPECT_EQ(h().get("levels/hot").body["levels"][0]["liked"], false);
    EXPECT_EQ(ids(h().get("levels/liked", carol.token).body["levels"]), std::vector<int64_t>{old});

    auto unliked = h().post("levels/" + std::to_string(old) + "/unlike", nullptr, carol.token);
    EXPECT_EQ(unliked.body["likes"], 0);
    EXPECT_EQ(unliked.body["liked"], false);
    EXPECT_TRUE(h().get("levels/liked", carol.token).body["levels"].empty());
    // Taking back a like that is already gone succeeds, just as liking twice does.
    EXPECT_EQ(h().post("levels/" + std::to_string(old) + "/unlike", nullptr, carol.token).status, 200);
}

TEST_P(ApiTest, LikesOfBuiltinLevelsAreKept) {
    ApiHarness::Player p = h().registerPlayer();
    // Level 17 cannot be fetched from the server, yet its likes are counted there. An id from
    // 100000 up belongs to the server and must exist, so 150000 is refused.
    auto reply = h().post("levels/17/like", nullptr, p.token);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["likes"], 1);
    EXPECT_EQ(h().post("levels/150000/like", nullptr, p.token).status, 404) << "no such server level";
}

// Takes a level through both outcomes of a review: ignored, so that it is listed again, and
// accepted, so that it is gone.
TEST_P(ApiTest, ThreeReportersSendALevelToReview) {
    ApiHarness::Player author = h().registerPlayer("author");
    int64_t id = h().publish(author);
    std::string report = "levels/" + std::to_string(id) + "/report";
    ApiHarness::Player r1 = h().registerPlayer(), r2 = h().registerPlayer(), r3 = h().registerPlayer();
    // The same player reports twice. With the next reporter that makes three reports from two
    // people, and the level must stay listed.
    h().post(report, nullptr, r1.token);
    h().post(report, nullptr, r1.token);
    EXPECT_EQ(h().post(report, nullptr, r2.token).status, 200);
    EXPECT_EQ(h().get("levels/recent").body["levels"].size(), 1u) << "two reporters are not enough";

    h().post(report, nullptr, r3.token);
    EXPECT_TRUE(h().get("levels/recent").body["levels"].empty());
    EXPECT_TRUE(h().get("levels/hot").body["levels"].empty());
    EXPECT_EQ(h().get("levels/my", author.token).body["levels"].size(), 1u) << "the author still sees it";
    auto queue = h().admin("GET", "admin/spams");
    ASSERT_EQ(queue.status, 200);
    ASSERT_EQ(ids(queue.body["levels"]), std::vector<int64_t>{id});
    // The count is of reporters: four reports were sent, but r1 counts once.
    EXPECT_EQ(queue.body["levels"][0]["reports"], 3);

    EXPECT_EQ(h().admin("POST", "admin/spams/" + std::to_string(id) + "/ignore").status, 200);
    EXPECT_EQ(h().get("levels/recent").body["levels"].size(), 1u) << "ignored: back in the lists";
    EXPECT_TRUE(h().admin("GET", "admin/spams").body["levels"].empty());

    // The same three players report again after the ignore. Their replies are not checked here;
    // what matters is that accepting then removes the level.
    for (const auto* r : {&r1, &r2, &r3})
        h().post(report, nullptr, r->token);
    EXPECT_EQ(h().admin("POST", "admin/spams/" + std::to_string(id) + "/accept").status, 200);
    EXPECT_EQ(h().get("levels/" + std::to_string(id)).status, 404) << "accepted: removed";
    EXPECT_EQ(h().admin("POST", "admin/spams/" + std::to_string(id) + "/accept").status, 404);
}

// Builds up likes, comments and a follow in a set order, since the message lists are later
// compared entry by entry.
TEST_P(ApiTest, CommentsAndTheMessagesTheyMake) {
    ApiHarness::Player author = h().registerPlayer("author");
    ApiHarness::Player fan = h().registerPlayer("fan");
    int64_t id = h().publish(author, "Owl");
    std::string comments = "levels/" + std::to_string(id) + "/comments";

    EXPECT_EQ(h().post(comments, {{"content", "   hi  "}}, fan.token).status, 200);
    // Sets the two comments five seconds apart, which gives "newest first" a clear answer and is
    // the 5 subtracted from now() below.
    h().advance(5);
    auto second = h().post(comments, {{"content", std::string(200, 'a')}}, fan.token);
    ASSERT_EQ(second.status, 200);
    // Covers both ends of the length rule: blanks alone count as empty after trimming, and 201 is
    // one more than the longest comment accepted above.
    for (const std::string& bad : std::vector<std::string>{"", "    ", std::string(201, 'a')})
        EXPECT_EQ(h().post(comments, {{"content", bad}}, fan.token).status, 400) << bad.size();
    // A number is refused and not turned into text.
    EXPECT_EQ(h().post(comments, {{"content", 5}}, fan.token).status, 400);

    auto list = h().get(comments);
    ASSERT_EQ(list.body["comments"].size(), 2u);
    EXPECT_EQ(list.body["comments"][0]["id"], second.body["id"]) << "newest first";
    EXPECT_EQ(list.body["comments"][1]["content"], "hi");
    EXPECT_EQ(list.body["comments"][1]["user"]["name"], "fan");
    EXPECT_EQ(list.body["comments"][1]["created_at"], h().now() - 5);
    EXPECT_EQ(h().get("levels/" + std::to_string(id)).body["comments"], 2);

    // Likes: one message however often the like is taken back; the author's own like makes none.
    std::string like = "levels/" + std::to_string(id) + "/like";
    h().post(like, nullptr, fan.token);
    h().post("levels/" + std::to_string(id) + "/unlike", nullptr, fan.token);
    h().post(like, nullptr, fan.token);
    h().post(like, nullptr, author.token);
    // Like the author's own like, this comment must not send the author a message.
    h().post(comments, {{"content", "mine"}}, author.token);

    // A followed player's new level reaches the follower.
    h().post("user/follow", {{"userId", author.id}}, fan.token);
    // Published after the follow on purpose. The fan's list below holds this level alone, so
    // "Owl", published before the follow, is not announced afterwards.
    int64_t next = h().publish(author, "Bat");

    // Three messages are left, newest first: one like (type 1), then the two comments by the fan
    // (type 2). The second like and the author's own actions add none.
    json authorMessages = h().get("messages", author.token).body["messages"];
    ASSERT_EQ(authorMessages.size(), 3u);
    EXPECT_EQ(authorMessages[0]["type"], 1);
    EXPECT_EQ(authorMessages[0]["user"]["id"], fan.id);
    EXPECT_EQ(authorMessages[0]["level"]["id"], id);
    EXPECT_EQ(authorMessages[1]["type"], 2);
    EXPECT_EQ(authorMessages[1]["content"], std::string(200, 'a'));
    EXPECT_EQ(authorMessages[2]["content"], "hi");

    json fanMessages = h().get("messages", fan.token).body["messages"];
    ASSERT_EQ(fanMessages.size(), 1u);
    // Type 3 announces a new level, with the author as its user.
    EXPECT_EQ(fanMessages[0]["type"], 3);
    EXPECT_EQ(fanMessages[0]["level"]["id"], next);
    EXPECT_EQ(fanMessages[0]["user"]["id"], author.id);

    h().call("DELETE", "levels/" + std::to_string(id), nullptr, author.token);
    EXPECT_TRUE(h().get("messages", author.token).body["messages"].empty()) << "messages go with their level";
}

// Checks that the average is taken over players, each with their best time, and not over runs.
TEST_P(ApiTest, KeepsBestTimesAndAveragesOverPlayers) {
    ApiHarness::Player a = h().registerPlayer(), b = h().registerPlayer();
    ApiHarness::Player author = h().registerPlayer();
    int64_t level = h().publish(author);
    // Runs the same steps for a built-in level and a published one, as times are kept for both.
    for (int64_t id : {int64_t(17), level}) {
        std::string base = "levels/" + std::to_string(id);
        auto none = h().get(base + "/avgTime");
        ASSERT_EQ(none.status, 200);
        EXPECT_FALSE(none.body.contains("avg")) << "no plays yet";

        EXPECT_DOUBLE_EQ(h().post(base + "/finished", {{"time", 50}}, a.token).body["avg"].get<double>(), 50);
        h().post(base + "/finished", {{"time", 60}}, a.token); // slower: not kept
        h().post(base + "/finished", {{"time", 40}}, a.token);
        // Player a keeps 40 out of 50, 60 and 40, and b has 25, so the average is (40 + 25) / 2 =
        // 32.5 over 2 players. Averaging all four runs would give 43.75.
        auto both = h().post(base + "/finished", {{"time", 25}}, b.token);
        EXPECT_DOUBLE_EQ(both.body["avg"].get<double>(), 32.5);
        EXPECT_EQ(both.body["count"], 2);
        h().advance(1); // the average read before is kept that long
        EXPECT_DOUBLE_EQ(h().get(base + "/avgTime").body["avg"].get<double>(), 32.5);
    }
    // Zero, a number sent as text and a missing time are all refused.
    for (json bad : {json{{"time", 0}}, json{{"time", "12"}}, json::object()})
        EXPECT_EQ(h().post("levels/17/finished", bad, a.token).status, 400) << bad;
    EXPECT_EQ(h().post("levels/150000/finished", {{"time", 5}}, a.token).status, 404);
    EXPECT_EQ(h().get("levels/150000/avgTime").status, 404);
}

// Plays a client that uploads its times in one batch and later asks only for what changed since
// the last stamp it saw.
TEST_P(ApiTest, FinishTimeSyncListsNewerChangesNewestFirst) {
    ApiHarness::Player p = h().registerPlayer();
    // Two of the four entries are good. Level 150000 does not exist and the time of level 7 is
    // negative, but neither makes the whole batch fail.
    auto uploaded = h().post("levels/finished",
                             {{"levels", json::array({{{"id", 5}, {"time", 30}},
                                                      {{"id", 6}, {"time", 40}},
                                                      {{"id", 150000}, {"time", 40}},
                                                      {{"id", 7}, {"time", -1}}})}},
                             p.token);
    ASSERT_EQ(uploaded.status, 200);
    EXPECT_EQ(uploaded.body["accepted"], 2) << "unknown levels and bad times are skipped";

    json first = h().get("levels/finished", p.token).body["levels"];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["id"], 6) << "the later change first";
    EXPECT_EQ(first[0]["seconds"], 40);
    EXPECT_EQ(first[0]["avg"], 40);
    // Both times came in one upload while the clock stood still, yet their stamps differ. A client
    // that remembers the highest stamp therefore cannot miss an entry sharing it.
    EXPECT_GT(first[0]["updated_at"].get<int64_t>(), first[1]["updated_at"].get<int64_t>());
    int64_t last = first[0]["updated_at"];

    // The bound is exclusive: asking with the newest stamp returns nothing.
    EXPECT_TRUE(
        h().get("levels/finished?lastUpdate=" + std::to_string(last), p.token).body["levels"].empty());
    // A better time in the very same second still comes with the next sync.
    h().post("levels/5/finished", {{"time", 20}}, p.token);
    json next = h().get("levels/finished?lastUpdate=" + std::to_string(last), p.token).body["levels"];
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["id"], 5);
    EXPECT_EQ(next[0]["seconds"], 20);
    // The clock has not moved since the upload, so the stamp must be pushed past the last one.
    // With the plain clock time the better result could be lost to the sync.
    EXPECT_GT(next[0]["updated_at"].get<int64_t>(), last);
    // A stamp that is not a number is an error and is not read as zero, which would return the
    // full list.
    EXPECT_EQ(h().get("levels/finished?lastUpdate=abc", p.token).status, 400);
}

// Needs players in different roles: two creators ten seconds apart, one player without levels, and
// the asking player, who has published too and must still be left out.
TEST_P(ApiTest, FollowingFansAndRecommendations) {
    ApiHarness::Player me = h().registerPlayer("me");
    ApiHarness::Player c1 = h().registerPlayer("c1"), c2 = h().registerPlayer("c2");
    ApiHarness::Player idle = h().registerPlayer("idle");
    h().publish(c1);
    h().advance(10);
    h().publish(c2);
    h().publish(me);

    // Asks the server anew on each call, so the same helper shows the list before and after the
    // follow.
    auto re = [&] {
        std::vector<int64_t> out;
        json users = h().get("user/re", me.token).body["users"];
        for (const auto& u : users)
            out.push_back(u["id"]);
        return out;
    };
    EXPECT_EQ(re(), (std::vector<int64_t>{c2.id, c1.id})) << "active creators, never me or the idle player";

    EXPECT_EQ(h().post("user/follow", {{"userId", c1.id}}, me.token).status, 200);
    // Following again succeeds without counting twice: fans_count below is still 1.
    EXPECT_EQ(h().post("user/follow", {{"userId", c1.id}}, me.token).status, 200);
    // Three different refusals: oneself is a conflict, an unknown player is not found, and an id
    // that is not a number is a bad request.
    EXPECT_EQ(h().post("user/follow", {{"userId", me.id}}, me.token).status, 409);
    EXPECT_EQ(h().post("user/follow", {{"userId", 424242}}, me.token).status, 404);
    EXPECT_EQ(h().post("user/follow", {{"userId", "x"}}, me.token).status, 400);
    // A player already followed is no longer recommended.
    EXPECT_EQ(re(), std::vector<int64_t>{c2.id});

    json following = h().get("user/following", me.token).body["users"];
    ASSERT_EQ(following.size(), 1u);
    EXPECT_EQ(following[0]["id"], c1.id);
    EXPECT_EQ(following[0]["fans_count"], 1);
    EXPECT_EQ(following[0]["created_count"], 1);
    json fans = h().get("user/fans", c1.token).body["users"];
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0]["id"], me.id);
    EXPECT_EQ(fans[0]["follow_count"], 1);

    EXPECT_EQ(h().post("user/unfollow", {{"userId", c1.id}}, me.token).status, 200);
    EXPECT_TRUE(h().get("user/following", me.token).body["users"].empty());
    EXPECT_EQ(h().get("user/" + std::to_string(c1.id) + "/levels").body["user"]["id"], c1.id);
    EXPECT_EQ(h().get("user/" + std::to_string(c1.id) + "/levels").body["levels"].size(), 1u);
    EXPECT_EQ(h().get("user/999999/levels").status, 404);
}

// Three players keep the roles apart: one asks, one plays for them and one made the level, so each
// reply can be tied to the right person.
TEST_P(ApiTest, HelpRequestsReportTheHelpersTime) {
    ApiHarness::Player stuck = h().registerPlayer("stuck");
    ApiHarness::Player friendly = h().registerPlayer("friendly");
    ApiHarness::Player author = h().registerPlayer("author");
    int64_t id = h().publish(author);
    std::string code = h().get("levels/" + std::to_string(id)).body["shareCode"];

    auto asked = h().get("levels/" + std::to_string(id) + "/help", stuck.token);
    ASSERT_EQ(asked.status, 200) << asked.text;
    std::string token = asked.body["token"];
    EXPECT_GE(token.size(), 32u);
    // The link carries the level's share code and the request's token, so whoever opens it has
    // both.
    EXPECT_EQ(asked.body["url"],
              std::string(ApiHarness::kSiteUrl) + "share?code=" + code + "&token=" + token);

    std::string help = "levels/help/" + token;
    auto pending = h().get(help, stuck.token);
    ASSERT_EQ(pending.status, 200);
    EXPECT_EQ(pending.body["id"], id);
    // The key is missing until somebody has played; the asking client can tell "no answer yet"
    // from a time by that alone.
    EXPECT_FALSE(pending.body.contains("time"));

    auto given = h().post(help, {{"time", 42}}, friendly.token);
    ASSERT_EQ(given.status, 200);
    EXPECT_DOUBLE_EQ(given.body["avg"].get<double>(), 42) << "the helper's play counts as a finish";
    auto done = h().get(help, stuck.token);
    EXPECT_EQ(done.body["id"], id);
    EXPECT_EQ(done.body["time"], 42);

    // Even the helper who sent the time gets 404, the same answer as for a token that does not
    // exist.
    EXPECT_EQ(h().get(help, friendly.token).status, 404) << "only the player who asked reads the result";
    EXPECT_EQ(h().get("levels/help/ffff", stuck.token).status, 404);
    EXPECT_EQ(h().post("levels/help/ffff", {{"time", 3}}, friendly.token).status, 404);
    EXPECT_EQ(h().get("levels/17/help", stuck.token).status, 404) << "built-in levels have no share page";
    // Segments arrive percent-encoded from the game.
    auto encodeAll = [](const std::string& text) {
        std::string out;
        // Room for the percent sign, two digits and the closing zero: "a" becomes %61.
        char buffer[4];
        // The bytes must be unsigned. A negative char would be widened with its sign and print
        // more than two digits, which the buffer would cut off.
        for (unsigned char c : text) {
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
        return out;
    };
    EXPECT_EQ(h().get("levels/help/" + encodeAll(token), stuck.token).body["time"], 42);
    EXPECT_EQ(h().get("levels/code/" + encodeAll(code)).body["id"], id);
    // A broken escape is a bad request, not an unknown code, which would give 404.
    EXPECT_EQ(h().get("levels/code/%G1").status, 400);
}

// Checks the separation in both directions, then walks the administrator routes through the life
// of one level.
TEST_P(ApiTest, AdministratorTokenIsRequiredAndNeverASession) {
    ApiHarness::Player p = h().registerPlayer();
    EXPECT_EQ(h().get("admin/levels").status, 401);
    EXPECT_EQ(h().get("admin/levels", p.token).status, 401) << "a session token is no administrator token";
    EXPECT_EQ(h().get("admin/levels", "wrong").status, 401);
    // To the player routes the administrator token is just another unknown token, hence 403 and
    // not 401.
    EXPECT_EQ(h().get("levels/my", ApiHarness::kAdminToken).status, 403)
        << "the administrator token is no session";

    auto published = h().admin("POST", "admin/levels", ApiHarness::sampleLevel("Official"));
    ASSERT_EQ(published.status, 200) << published.text;
    int64_t id = published.body["id"];
    EXPECT_EQ(h().get("levels/" + std::to_string(id)).body["user"]["id"], 8) << "the official author";
    // The position is sent as "o" and comes back as "sort" in the administrator's list.
    EXPECT_EQ(h().admin("POST", "admin/level/" + std::to_string(id) + "/order", {{"o", 3}}).status, 200);
    EXPECT_EQ(h().admin("GET", "admin/levels").body["levels"][0]["sort"], 3);
    EXPECT_EQ(
        h().admin("POST", "admin/level/" + std::to_string(id), ApiHarness::sampleLevel("Renamed")).status,
        200);
    EXPECT_EQ(h().get("levels/" + std::to_string(id)).body["name"], "Renamed");

    json fakes = h().admin("GET", "admin/fakeUsers").body["users"];
    // The one account listed is the official author; the player registered above must not appear
    // here.
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(fakes[0]["id"], 8);
    int64_t playerLevel = h().publish(p);
    // Levels may be handed to a listed fake user but not to a real player, so the first call is
    // refused and the second moves the level to account 8.
    EXPECT_EQ(h().admin("POST", "admin/assign", {{"levelId", playerLevel}, {"userId", p.id}}).status, 409);
    EXPECT_EQ(h().admin("POST", "admin/assign", {{"levelId", playerLevel}, {"userId", 8}}).status, 200);
    EXPECT_EQ(h().get("levels/" + std::to_string(playerLevel)).body["user"]["id"], 8);

    EXPECT_EQ(h().admin("DELETE", "admin/level/" + std::to_string(id)).status, 200);
    EXPECT_EQ(h().get("levels/" + std::to_string(id)).status, 404);
    EXPECT_EQ(h().admin("GET", "admin/legacy").status, 200);
}

// Eight threads act on one level at once. Lost or doubled updates would show in the totals, which
// can be worked out exactly beforehand.
TEST_P(ApiTest, ConcurrentPlayersKeepTheCountsRight) {
    ApiHarness::Player author = h().registerPlayer("author");
    int64_t id = h().publish(author);
    std::vector<ApiHarness::Player> players;
    // All accounts are registered before the first thread starts, so only likes, comments and
    // times compete.
    for (int i = 0; i < 8; ++i)
        players.push_back(h().registerPlayer());
    std::string base = "levels/" + std::to_string(id);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (const auto& p : players) {
        // The token is copied into each thread. Everything else is captured by reference, which
        // holds because the threads are joined before these locals end.
        threads.emplace_back([&, token = p.token] {
            for (int k = 0; k < 3; ++k) {
                // Every player likes three times, but only one like may count.
                if (h().post(base + "/like", nullptr, token).status != 200)
                    ++failures;
                if (h().post(base + "/comments", {{"content", "nice " + std::to_string(k)}}, token).status !=
                    200)
                    ++failures;
                // Each player's times are 30, 31 and 32, so the best is the first.
                if (h().post(base + "/finished", {{"time", 30 + k}}, token).status != 200)
                    ++failures;
            }
        });
    }
    // The totals are final only after all threads have ended.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    auto record = h().get(base);
    // Expected from 8 players with 3 rounds each: 8 likes, 8 x 3 = 24 comments, 8 players in the
    // average, and exactly 30 seconds, since everyone's best is 30.
    EXPECT_EQ(record.body["likes"], 8);
    EXPECT_EQ(record.body["comments"], 24);
    auto average = h().get(base + "/avgTime").body;
    EXPECT_EQ(average["count"], 8);
    EXPECT_DOUBLE_EQ(average["avg"].get<double>(), 30);
    // One message per liking player and one per comment, 32 in all. Repeated likes must not add
    // messages even when they arrive side by side.
    EXPECT_EQ(h().get("messages", author.token).body["messages"].size(), 8u + 24u);
}

TEST_P(ApiTest, DevicesPacksAndThePromotionServer) {
    ApiHarness::Player p = h().registerPlayer();
    EXPECT_EQ(h().post("device/register", {{"token", "push-1"}, {"plat", 1}}, p.token).status, 200);
    // Registering the same device again is accepted, so a client may repeat it.
    EXPECT_EQ(h().post("device/register", {{"token", "push-1"}, {"plat", 1}}, p.token).status, 200);
    // Here the missing token is the device's, in the body, which gives 400. In the next call it is
    // the session that is missing, which gives 401.
    EXPECT_EQ(h().post("device/register", {{"plat", 1}}, p.token).status, 400);
    EXPECT_EQ(h().post("device/register", {{"token", "push-1"}}, "").status, 401);
    EXPECT_EQ(h().get("pack").body, json::parse(R"({"packs": []})"));
    EXPECT_EQ(h().get("pack/1/levels").status, 404);

    // Calls handle directly because the harness's call takes no extra headers, and these routes
    // know the client by a header and not by a session token. An empty guid leaves the header out.
    auto promo = [&](const std::string& name, const json& body, const std::string& guid) {
        server::ApiRequest request;
        request.method = "POST";
        request.target = "/promo/api/" + name;
        request.body = body.dump();
        if (!guid.empty())
            request.headers["x-kpq-guid"] = guid;
        return h().api().handle(request);
    };
    auto first = promo("login", {{"platform", 1}, {"version", "1.0"}}, "");
    ASSERT_EQ(first.status, 200);
    std::string guid = json::parse(first.body)["guid"];
    EXPECT_EQ(guid.size(), 32u);
    EXPECT_FALSE(json::parse(first.body).contains("ad")) << "no advertisement unless one is configured";
    // A known guid is not issued again; the reply carries one only on first contact.
    auto again = promo("login", {{"version", "1.0"}}, guid);
    EXPECT_EQ(again.status, 200);
    EXPECT_FALSE(json::parse(again.body).contains("guid"));
    EXPECT_EQ(promo("login", {{"version", "1.0"}}, "forgotten").status, 401) << "the game registers again";
    EXPECT_EQ(promo("event", {{"event", "_ad_click_3"}}, guid).status, 200);
    // Only login may come without a guid, since that is how one is obtained. An event without it
    // is refused.
    EXPECT_EQ(promo("event", {{"event", "_ad_click_3"}}, "").status, 401);

    // The game joins its promotion address and "/api/login"; an address ending in "/" doubles the slash.
    server::ApiRequest doubled;
    // No body is set, so a login with a known guid also has to work without one.
    doubled.method = "POST";
    doubled.target = "/promo//api/login";
    doubled.headers["x-kpq-guid"] = guid;
    EXPECT_EQ(h().api().handle(doubled).status, 200);
    doubled.target = "//api/login";
    EXPECT_EQ(h().api().handle(doubled).status, 200) << "the server's root works as the address too";
}

// Runs each ApiTest body once per backend. The last argument puts the backend's name into the test
// name in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

// Tight limits, to see them bite.
class RateLimitTest : public ApiTest {
protected:
    // Each limit is a count and a window in seconds: two comments in 600 seconds and one published
    // level in 3600.
    void tune(server::ApiConfig& c) override {
        c.commentLimit = {2, 600};
        c.publishLimit = {1, 3600};
    }
};

// Spends each allowance exactly, then goes one over it.
TEST_P(RateLimitTest, LimitsCommentsAndPublishingPerAccount) {
    ApiHarness::Player a = h().registerPlayer(), b = h().registerPlayer();
    // This uses up the only publication allowed to a, so the next one is refused although the
    // level itself is valid.
    int64_t id = h().publish(a);
    EXPECT_EQ(h().post("levels", ApiHarness::sampleLevel(), a.token).status, 429);
    std::string comments = "levels/" + std::to_string(id) + "/comments";
    EXPECT_EQ(h().post(comments, {{"content", "1"}}, a.token).status, 200);
    EXPECT_EQ(h().post(comments, {{"content", "2"}}, a.token).status, 200);
    auto limited = h().post(comments, {{"content", "3"}}, a.token);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body["error"], "rate_limited");
    EXPECT_EQ(h().post(comments, {{"content", "b"}}, b.token).status, 200) << "per account";
    // One second more than the comment window, so the two earlier comments no longer count. The
    // clock is the harness's own, so nothing has to wait.
    h().advance(601);
    EXPECT_EQ(h().post(comments, {{"content", "4"}}, a.token).status, 200);
}

// A derived fixture needs its own instantiation. It runs only the tests written for RateLimitTest,
// not those of ApiTest again.
INSTANTIATE_TEST_SUITE_P(Backends, RateLimitTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

// A server with a house advertisement configured hands it to every login.
class PromoAdTest : public ApiTest {
protected:
    // Replaces the configured advertisement before any request is made; the plain fixture leaves
    // it out, and its login replies carry no "ad".
    void tune(server::ApiConfig& c) override {
        c.promoAd = {
            {"id", 3}, {"img", "https://tessaly.example/ad.png"}, {"url", "https://tessaly.example/"}};
    }
};

// Logs in twice with one request object: first as a new client, then with the guid from the first
// reply. Both ways must hand out the advertisement.
TEST_P(PromoAdTest, LoginCarriesTheConfiguredAdvertisement) {
    server::ApiRequest request;
    request.method = "POST";
    request.target = "/promo/api/login";
    request.body = R"({"platform": 1})";
    json reply = json::parse(h().api().handle(request).body);
    EXPECT_EQ(reply["ad"]["id"], 3);
    EXPECT_EQ(reply["ad"]["img"], "https://tessaly.example/ad.png");
    // Adding the header turns the same request into a login by a known client.
    request.headers["x-kpq-guid"] = reply["guid"];
    EXPECT_EQ(json::parse(h().api().handle(request).body)["ad"]["id"], 3);
}

INSTANTIATE_TEST_SUITE_P(Backends, PromoAdTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

} // namespace
} // namespace servertest
