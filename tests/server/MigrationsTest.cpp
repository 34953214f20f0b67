// The schema steps on both databases: one text for both, applied once, ids clear of reserved ranges.
#include "server/Migrations.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

class MigrationsTest : public testing::TestWithParam<Backend> {};

TEST_P(MigrationsTest, AppliesOnceAndRefusesANewerSchema) {
    testsupport::TempDir dir;
    std::string error;
    auto db = openFreshDatabase(GetParam(), dir, error);
    SKIP_WITHOUT_BACKEND(error);
    ASSERT_TRUE(db);

    ASSERT_TRUE(server::Migrations::apply(*db, error)) << error;
    // Running the steps again on an up-to-date database must succeed and add no version rows,
    // which the count below confirms.
    ASSERT_TRUE(server::Migrations::apply(*db, error)) << "a second start changes nothing: " << error;
    int64_t steps = 0;
    db->transaction([&](server::DbConnection& c) {
        steps = c.queryInt("SELECT COUNT(*) FROM schema_version");
        EXPECT_EQ(c.queryInt("SELECT MAX(version) FROM schema_version"), server::Migrations::latestVersion());
    });
    // The highest version and the number of rows are both latestVersion, so the second run
    // recorded no step twice.
    EXPECT_EQ(steps, server::Migrations::latestVersion());

    // Pretends that a newer server has already upgraded this database by recording a version one
    // above the latest known here. apply must then fail with a message instead of working on a
    // schema it does not know.
    db->transaction([](server::DbConnection& c) {
        c.query("INSERT INTO schema_version(version) VALUES(?)",
                {int64_t(server::Migrations::latestVersion() + 1)});
    });
    EXPECT_FALSE(server::Migrations::apply(*db, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST_P(MigrationsTest, GeneratedIdsStartAboveTheReservedRanges) {
    // The exact ids below hold because nobody has registered or published in this database before.
    ApiHarness h(GetParam());
    SKIP_WITHOUT_BACKEND(h.error());
    // The official account (8) exists already; players start at 1,000 and levels after the built-in ids.
    EXPECT_EQ(h.registerPlayer().id, 1000);
    EXPECT_EQ(h.registerPlayer().id, 1001);
    // The third player, so a level id taken from the players' sequence would be near 1002 and not
    // 100000.
    ApiHarness::Player author = h.registerPlayer();
    EXPECT_EQ(h.publish(author), 100000);
    auto comment = h.post("levels/100000/comments", {{"content", "first"}}, author.token);
    EXPECT_EQ(comment.body["id"], 1) << "other tables count from 1";
}

INSTANTIATE_TEST_SUITE_P(Backends, MigrationsTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

} // namespace
} // namespace servertest
