#include "server/SqliteDatabase.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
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

// Writes of many threads share the writer's transactions: work that fails (its own exception, or a
// statement refused) undoes only its own rows and reaches its own caller; every other write is committed.
TEST(SqliteReadersTest, ConcurrentWritesCommitTogetherAndAFailureUndoesOnlyItsOwnWork) {
    testsupport::TempDir dir;
    std::string error;
    auto db = server::SqliteDatabase::open((dir.path() / "w.db").string(), error, 2);
    ASSERT_TRUE(db) << error;
    db->transaction([](server::DbConnection& c) { c.executeScript("CREATE TABLE t (v INTEGER UNIQUE)"); });
    db->transaction([](server::DbConnection& c) { c.query("INSERT INTO t (v) VALUES (-1)"); });

    constexpr int kThreads = 8;
    constexpr int kWrites = 150;
    std::atomic<int> thrownOwn{0};
    std::atomic<int> refused{0};
    std::atomic<int> wrongError{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                int64_t v = int64_t(t) * 1000 + i;
                try {
                    db->transaction([&](server::DbConnection& c) {
                        c.query("INSERT INTO t (v) VALUES (?)", {v});
                        if (i == 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let others queue
                        if (i % 7 == 3)
                            throw std::invalid_argument("own failure");
                        if (i % 7 == 5)
                            c.query("INSERT INTO t (v) VALUES (-1)"); // refused: the value is taken
                    });
                } catch (const std::invalid_argument&) {
                    ++thrownOwn;
                } catch (const server::DbError&) {
                    ++refused;
                } catch (...) {
                    ++wrongError;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    int failuresPerThread = 0;
    for (int i = 0; i < kWrites; ++i)
        failuresPerThread += i % 7 == 3 || i % 7 == 5;
    EXPECT_EQ(wrongError.load(), 0);
    EXPECT_EQ(thrownOwn.load() + refused.load(), kThreads * failuresPerThread);
    EXPECT_GT(thrownOwn.load(), 0);
    EXPECT_GT(refused.load(), 0);
    int64_t rows = 0;
    int64_t failedRows = 0;
    db->readTransaction([&](server::DbConnection& c) {
        rows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0");
        failedRows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0 AND (v % 1000) % 7 IN (3, 5)");
    });
    EXPECT_EQ(rows, int64_t(kThreads) * (kWrites - failuresPerThread));
    EXPECT_EQ(failedRows, 0) << "a failed write left its row";

    // Reopened, the committed rows are all there.
    db.reset();
    db = server::SqliteDatabase::open((dir.path() / "w.db").string(), error, 1);
    ASSERT_TRUE(db) << error;
    db->readTransaction([&](server::DbConnection& c) { rows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0"); });
    EXPECT_EQ(rows, int64_t(kThreads) * (kWrites - failuresPerThread));
}

} // namespace
