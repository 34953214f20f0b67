#include "server/SqliteDatabase.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(SqliteReadersTest, ReadsRunSideBySideAndWorkThatWritesRunsAgainOnTheWriter) {
    testsupport::TempDir dir;
    std::string error;
    auto db = server::SqliteDatabase::open((dir.path() / "r.db").string(), error, 2);
    ASSERT_TRUE(db) << error;
    db->transaction([](server::DbConnection& c) { c.executeScript("CREATE TABLE t (v INTEGER)"); });

    int runs = 0;
    db->readTransaction([&](server::DbConnection& c) {
        ++runs;
        c.query("INSERT INTO t (v) VALUES (?)", {int64_t(7)});
    });
    EXPECT_EQ(runs, 2) << "refused on the reader, then run on the writer";
    int64_t count = 0;
    db->readTransaction([&](server::DbConnection& c) { count = c.queryInt("SELECT COUNT(*) FROM t"); });
    EXPECT_EQ(count, 1) << "written once, and a reader sees the last commit";

    // Two readers at once: each waits inside its transaction until the other has begun.
    std::atomic<int> inside{0};
    std::atomic<int> overlapped{0};
    auto reader = [&] {
        db->readTransaction([&](server::DbConnection& c) {
            c.query("SELECT v FROM t");
            ++inside;
            for (int i = 0; i < 2000 && inside.load() < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            overlapped += inside.load() == 2;
        });
    };
    std::thread a(reader), b(reader);
    a.join();
    b.join();
    EXPECT_EQ(overlapped.load(), 2) << "both were inside their transactions at the same time";

    // An error of the work itself is not taken for a write: it reaches the caller once.
    runs = 0;
    EXPECT_THROW(db->readTransaction([&](server::DbConnection& c) {
        ++runs;
        c.query("SELECT nothing FROM nowhere");
    }),
                 server::DbError);
    EXPECT_EQ(runs, 1);
}

} // namespace
