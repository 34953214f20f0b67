// The counts that the lists show (per level id and per player) are kept in columns; they must always
// equal what counting the rows gives, after every kind of write, concurrent ones included, and after
// the migration that adds them to a database that already has rows.
#include "server/Migrations.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <tuple>

namespace servertest {
namespace {

using json = nlohmann::json;
using server::DbConnection;

using LevelCounts = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>; // likes, others, comments, finishes, s
using UserCounts = std::tuple<int64_t, int64_t, int64_t, int64_t>; // levels, follows, fans, likes

// Builds the expected level counts straight from the rows. Indexing the map creates a zeroed tuple
// at first sight of a level id, so a level appears here as soon as it has a like, a comment or a
// finish, and no entry is ever all zeros.
std::map<int64_t, LevelCounts> countedLevels(DbConnection& c) {
    std::map<int64_t, LevelCounts> out;
    for (const auto& row : c.query("SELECT k.level_id, k.user_id, l.author_id FROM likes k"
                                   " LEFT JOIN levels l ON l.id = k.level_id")) {
        auto& counts = out[row.getInt(0)];
        ++std::get<0>(counts);
        // The LEFT JOIN keeps likes of ids that have no row in levels. Their author is null, so
        // the like counts as someone else's; a player's like of their own level raises the first
        // count but not this one.
        if (row.isNull(2) || row.getInt(1) != row.getInt(2))
            ++std::get<1>(counts);
    }
    for (const auto& row : c.query("SELECT level_id FROM comments"))
        ++std::get<2>(out[row.getInt(0)]);
    for (const auto& row : c.query("SELECT level_id, seconds FROM finishes")) {
        auto& counts = out[row.getInt(0)];
        ++std::get<3>(counts);
        // The sum of seconds is kept beside the number of finishes, so an average can be had
        // without reading the rows: 30 and 50 seconds give 80 over 2.
        std::get<4>(counts) += row.getInt(1);
    }
    return out;
}

// Reads the same tuples from level_stats, in the same field order as countedLevels, so that the
// two maps can be compared whole.
std::map<int64_t, LevelCounts> keptLevels(DbConnection& c) {
    std::map<int64_t, LevelCounts> out;
    for (const auto& row :
         c.query("SELECT level_id, likes, other_likes, comments, finishes, seconds FROM level_stats")) {
        LevelCounts counts{row.getInt(1), row.getInt(2), row.getInt(3), row.getInt(4), row.getInt(5)};
        if (counts != LevelCounts{}) // a level whose rows are all gone may keep a row of zeros
            out[row.getInt(0)] = counts;
    }
    return out;
}

// Starts from every user, so that players with nothing to count are compared as zeros too. An
// author, follower or followee id without a users row would add a key that keptUsers cannot have,
// and the comparison would fail.
std::map<int64_t, UserCounts> countedUsers(DbConnection& c) {
    std::map<int64_t, UserCounts> out;
    for (const auto& row : c.query("SELECT id FROM users"))
        out[row.getInt(0)] = {};
    // Levels with another pool value are left out of this count, though the likes they receive are
    // still counted for their author below.
    for (const auto& row : c.query("SELECT author_id FROM levels WHERE pool = 0"))
        ++std::get<0>(out[row.getInt(0)]);
    // One follow row raises two counts: the follower's follows and the followee's fans.
    for (const auto& row : c.query("SELECT follower_id, followee_id FROM follows")) {
        ++std::get<1>(out[row.getInt(0)]);
        ++std::get<2>(out[row.getInt(1)]);
    }
    // The inner join drops likes of ids without a levels row, since there is no author to credit.
    // The author's own likes are included here, unlike in the second level count.
    for (const auto& row : c.query("SELECT l.author_id FROM likes k JOIN levels l ON l.id = k.level_id"))
        ++std::get<3>(out[row.getInt(0)]);
    return out;
}

std::map<int64_t, UserCounts> keptUsers(DbConnection& c) {
    std::map<int64_t, UserCounts> out;
    for (const auto& row : c.query("SELECT id, level_count, follow_count, fan_count, like_count FROM users"))
        out[row.getInt(0)] = {row.getInt(1), row.getInt(2), row.getInt(3), row.getInt(4)};
    return out;
}

// Reads both sides in one transaction. Callers let their writes finish first. The checks are
// EXPECTs, so a mismatch in the level counts still lets the player counts be compared and
// reported.
void expectKeptEqualsCounted(server::Database& db, const std::string& when) {
    db.transaction([&](DbConnection& c) {
        EXPECT_EQ(keptLevels(c), countedLevels(c)) << "level counts " << when;
        EXPECT_EQ(keptUsers(c), countedUsers(c)) << "player counts " << when;
    });
}

class KeptCountsTest : public testing::TestWithParam<Backend> {};

TEST_P(KeptCountsTest, FollowEveryKindOfWrite) {
    ApiHarness h(GetParam());
    SKIP_WITHOUT_BACKEND(h.error());
    ApiHarness::Player author = h.registerPlayer("author"), a = h.registerPlayer("a"), b = h.registerPlayer("b");
    int64_t first = h.publish(author, "First");
    int64_t second = h.publish(author, "Second");
    std::string one = "levels/" + std::to_string(first), two = "levels/" + std::to_string(second);

    // The author likes their own level as well, which makes the total and the likes by others
    // differ: after b's unlike below, level one has 2 likes, 1 of them from another player.
    for (const auto* p : {&author, &a, &b})
        ASSERT_EQ(h.post(one + "/like", nullptr, p->token).status, 200);
    ASSERT_EQ(h.post(one + "/like", nullptr, a.token).status, 200) << "a second like changes nothing";
    ASSERT_EQ(h.post(two + "/like", nullptr, b.token).status, 200);
    ASSERT_EQ(h.post(one + "/unlike", nullptr, b.token).status, 200);
    ASSERT_EQ(h.post(one + "/unlike", nullptr, b.token).status, 200) << "a second unlike changes nothing";
    ASSERT_EQ(h.post("levels/7/like", nullptr, a.token).status, 200) << "a built-in level";
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(h.post(one + "/comments", {{"content", "c" + std::to_string(i)}}, a.token).status, 200);
    // Three finishes by one player must leave one row holding the best time. The sum has to go
    // from 90 to 40 when the row is replaced, not to 130, and the later 70 must leave it alone.
    ASSERT_EQ(h.post(one + "/finished", {{"time", 90}}, a.token).status, 200);
    ASSERT_EQ(h.post(one + "/finished", {{"time", 40}}, a.token).status, 200) << "a better time";
    ASSERT_EQ(h.post(one + "/finished", {{"time", 70}}, a.token).status, 200) << "a worse one is ignored";
    // One request carries finishes for two levels, a published one and id 7, so the batch path has
    // to update both levels' counts.
    ASSERT_EQ(h.post("levels/finished", {{"levels", {{{"id", second}, {"time", 20}}, {{"id", 7}, {"time", 5}}}}},
                     b.token)
                  .status,
              200);
    ASSERT_EQ(h.post("user/follow", {{"userId", author.id}}, a.token).status, 200);
    ASSERT_EQ(h.post("user/follow", {{"userId", a.id}}, author.token).status, 200);
    ASSERT_EQ(h.post("user/follow", {{"userId", author.id}}, b.token).status, 200);
    ASSERT_EQ(h.post("user/unfollow", {{"userId", author.id}}, b.token).status, 200);
    expectKeptEqualsCounted(h.db(), "after likes, comments, finishes and follows");

    // What the lists show comes from the kept counts.
    json record = h.get(one, a.token).body;
    EXPECT_EQ(record["likes"], 2);
    EXPECT_EQ(record["comments"], 3);
    EXPECT_EQ(record["liked"], true);
    // Two likes remain on the first level (author and a) and one on the second (b), so the
    // author's total is 3.
    EXPECT_EQ(record["user"]["like_count"], 3);
    EXPECT_EQ(record["user"]["created_count"], 2);
    // Of the two players who followed the author, b has unfollowed, which leaves a.
    EXPECT_EQ(record["user"]["fans_count"], 1);
    EXPECT_EQ(record["user"]["follow_count"], 1);
    json average = h.get(one + "/avgTime").body;
    EXPECT_EQ(average["count"], 1);
    EXPECT_DOUBLE_EQ(average["avg"].get<double>(), 40);
    // Asking from 0 returns all of b's finishes, the two from the batch. Their order is not relied
    // on: the check below picks the expected average by id.
    json synced = h.get("levels/finished?lastUpdate=0", b.token).body["levels"];
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0]["avg"], synced[0]["id"] == 7 ? 5 : 20);

    // The second level carries b's like, so changing its author has to move that like from the old
    // author's total (3 down to 2) to user 8's.
    ASSERT_EQ(h.admin("POST", "admin/assign", {{"levelId", second}, {"userId", 8}}).status, 200);
    expectKeptEqualsCounted(h.db(), "after a level changed author");
    // The deleted level had likes, comments and a finish. Whatever the delete does with those
    // rows, the kept counts must agree with what is left.
    ASSERT_EQ(h.call("DELETE", one, nullptr, author.token).status, 200);
    expectKeptEqualsCounted(h.db(), "after a level was deleted");
    ASSERT_EQ(h.admin("DELETE", "admin/level/" + std::to_string(second)).status, 200);
    expectKeptEqualsCounted(h.db(), "after the administrator deleted a level");
}

TEST_P(KeptCountsTest, HoldUnderConcurrentWriters) {
    ApiHarness h(GetParam());
    SKIP_WITHOUT_BACKEND(h.error());
    std::vector<ApiHarness::Player> players;
    std::vector<std::string> levels;
    for (int i = 0; i < 6; ++i) {
        players.push_back(h.registerPlayer());
        levels.push_back("levels/" + std::to_string(h.publish(players.back())));
    }
    // The threads just add up failed replies; the total is checked on the main thread after the
    // joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (size_t p = 0; p < players.size(); ++p) {
        // The index p is captured by value because the loop goes on changing it while the threads
        // run. The vectors are captured by reference and are not changed once the first thread
        // starts.
        threads.emplace_back([&, p] {
            const std::string& token = players[p].token;
            for (int round = 0; round < 4; ++round) {
                for (size_t l = 0; l < levels.size(); ++l) {
                    // The offset makes players start on different levels and then cross each
                    // other's: player 0 begins at level 0, player 5 at level 5, and all six visit
                    // every level in each round.
                    const std::string& level = levels[(l + p) % levels.size()];
                    // A like becomes an unlike when round plus l divides by 3. Times fall by 10 a
                    // round, so each finish beats the player's last one: player 2 sends 98, 88, 78
                    // and 68. Every round therefore changes the sum of seconds.
                    std::vector<ApiHarness::Reply> replies = {
                        h.post(level + ((round + int(l)) % 3 ? "/like" : "/unlike"), nullptr, token),
                        h.post(level + "/finished", {{"time", 100 - round * 10 - int(p)}}, token),
                    };
                    if (round == 0)
                        replies.push_back(h.post(level + "/comments", {{"content", "hi"}}, token));
                    for (const auto& reply : replies)
                        failures += reply.status != 200;
                }
                // Players follow each other both ways at once.
                for (size_t other = 0; other < players.size(); ++other)
                    if (other != p)
                        failures += h.post(round % 2 ? "user/unfollow" : "user/follow",
                                           {{"userId", players[other].id}}, token)
                                        .status != 200;
            }
        });
    }
    // All writers must be done before the comparison, and the threads use locals of this test by
    // reference.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    expectKeptEqualsCounted(h.db(), "after concurrent writers");
}

TEST_P(KeptCountsTest, MigrationFillsThemFromExistingRows) {
    testsupport::TempDir dir;
    std::string error;
    auto db = openFreshDatabase(GetParam(), dir, error);
    SKIP_WITHOUT_BACKEND(error);
    ASSERT_TRUE(db);
    // Stops at schema version 1, so the rows below are inserted before the later steps have run
    // and those steps have existing data to count.
    ASSERT_TRUE(server::Migrations::apply(*db, error, 1)) << error;
    db->transaction([](DbConnection& c) {
        for (int64_t user : {1000, 1001, 1002})
            c.query("INSERT INTO users(id, share_code, created_at) VALUES(?, ?, 0)",
                    {user, "U" + std::to_string(user)});
        c.query("INSERT INTO levels(id, author_id, data, share_code, pool, created_at, updated_at)"
                " VALUES(100000, 1000, '{}', 'L1', 0, 0, 0), (100001, 1000, '{}', 'L2', 1, 0, 0),"
                " (100002, 1001, '{}', 'L3', 0, 0, 0)");
        c.query("INSERT INTO likes(level_id, user_id, created_at) VALUES(100000, 1000, 0), (100000, 1001, 0),"
                " (100001, 1002, 0), (100002, 1000, 0), (7, 1001, 0)");
        c.query("INSERT INTO comments(level_id, user_id, content, created_at) VALUES(100000, 1001, 'a', 0),"
                " (100000, 1002, 'b', 0), (7, 1000, 'c', 0)");
        c.query("INSERT INTO finishes(user_id, level_id, seconds, updated_at) VALUES(1001, 100000, 30, 1),"
                " (1002, 100000, 50, 1), (1000, 7, 12, 1)");
        c.query("INSERT INTO follows(follower_id, followee_id, created_at) VALUES(1001, 1000, 0),"
                " (1002, 1000, 0), (1000, 1001, 0)");
    });
    // Without a version limit the remaining steps run, and they have to fill the counts from the
    // rows above.
    ASSERT_TRUE(server::Migrations::apply(*db, error)) << error;
    db->transaction([](DbConnection& c) {
        auto levels = keptLevels(c);
        // Likes by 1000 (the author) and 1001 give 2 and 1, there are two comments and two
        // finishes, and 30 + 50 seconds make 80.
        EXPECT_EQ(levels[100000], (LevelCounts{2, 1, 2, 2, 80}));
        EXPECT_EQ(levels[7], (LevelCounts{1, 1, 1, 1, 12}));
        // User 1000 has one level with pool 0, follows 1001, and is followed by 1001 and 1002. The
        // 3 likes are two on level 100000 and one on the pool level 100001, which still counts
        // here.
        EXPECT_EQ(keptUsers(c)[1000], (UserCounts{1, 1, 2, 3})) << "the pool level is no visible level";
    });
    expectKeptEqualsCounted(*db, "after the migration");
}

INSTANTIATE_TEST_SUITE_P(Backends, KeptCountsTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

} // namespace
} // namespace servertest
