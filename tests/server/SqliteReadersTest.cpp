/*
 * Runs the SQLite database on real files with real threads: reads that overlap, a write tried
 * inside a read, many writers at once, and writes queued behind a running one. Each test opens its
 * own file in a temporary folder, creates a table t through transaction() and counts rows through
 * readTransaction(), which shows what has been committed. Work handed to readTransaction() may run
 * twice, so it must bear being repeated; the counters inside it count runs, not calls.
 */
#include "server/SqliteDatabase.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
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
    // The callback is repeated from its start, not resumed at the refused statement, so runs
    // reaches 2 although only one row is inserted.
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
    // Each reader adds 1 if it saw both inside. As inside is never lowered, reads run one after
    // the other would give 1, not 2: the first gives up after its 2000 rounds and adds 0, then the
    // second raises inside to 2 and adds 1.
    std::atomic<int> overlapped{0};
    auto reader = [&] {
        db->readTransaction([&](server::DbConnection& c) {
            // Reads before reporting itself inside, so the transaction is in real use by the time
            // the other reader sees the count.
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
    // The table does not exist, so the statement fails on a reader just as the refused insert did
    // above; a single run shows that the two kinds of failure are told apart.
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
    // Takes the value -1 in the UNIQUE column, so that a later insert of -1 is certain to be
    // refused.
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
                // With fewer than 1000 writes per thread, no two threads share a value, and v %
                // 1000 gives back i: thread 3 at write 10 inserts 3010. The only refusals are
                // therefore the intended ones.
                int64_t v = int64_t(t) * 1000 + i;
                try {
                    db->transaction([&](server::DbConnection& c) {
                        c.query("INSERT INTO t (v) VALUES (?)", {v});
                        // The first write of each thread holds its transaction open for 20 ms,
                        // time for the other threads to line up behind it.
                        if (i == 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let others queue
                        // Both failures come after the insert of v, so there is a row to undo.
                        // Write 10 throws (10 % 7 = 3), write 12 is refused (12 % 7 = 5), write 14
                        // is kept.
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
                    // Counts an exception of any other type, which would mean that the caller's
                    // own error was not passed on as thrown.
                    ++wrongError;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // For 150 writes, remainders 3 and 5 come up 21 times each, so 42 fail per thread: 336
    // failures in all and 8 * 108 = 864 rows kept.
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
        // v >= 0 leaves out the -1 row put in beforehand. The second query finds rows of failed
        // writes by their value: 3010 would count, as 3010 % 1000 = 10 and 10 % 7 = 3.
        rows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0");
        failedRows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0 AND (v % 1000) % 7 IN (3, 5)");
    });
    EXPECT_EQ(rows, int64_t(kThreads) * (kWrites - failuresPerThread));
    EXPECT_EQ(failedRows, 0) << "a failed write left its row";

    // Reopened, the committed rows are all there.
    db.reset();
    // The first object is destroyed before the same file is opened again, so the rows counted now
    // come from the file and not from anything it held in memory.
    db = server::SqliteDatabase::open((dir.path() / "w.db").string(), error, 1);
    ASSERT_TRUE(db) << error;
    db->readTransaction([&](server::DbConnection& c) { rows = c.queryInt("SELECT COUNT(*) FROM t WHERE v >= 0"); });
    EXPECT_EQ(rows, int64_t(kThreads) * (kWrites - failuresPerThread));
}

// A write queued while another thread runs the writer: the caller goes on at once, and the write's
// completion comes on the thread running the writer, after the commit that holds it (a reader already
// sees its row); a failing write gets its own error and is undone alone.
TEST(SqliteReadersTest, AQueuedWriteReturnsAtOnceAndCompletesAfterItsCommit) {
    testsupport::TempDir dir;
    std::string error;
    auto db = server::SqliteDatabase::open((dir.path() / "q.db").string(), error, 2);
    ASSERT_TRUE(db) << error;
    db->transaction([](server::DbConnection& c) { c.executeScript("CREATE TABLE t (v INTEGER)"); });

    std::atomic<bool> release{false};
    std::thread::id writerThread;
    std::thread holder([&] {
        writerThread = std::this_thread::get_id();
        db->transaction([&](server::DbConnection& c) {
            c.query("INSERT INTO t (v) VALUES (0)");
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    // Waits until the holder's write is counted; without this, the writes below could find the
    // writer free and would not be queued. The running write counts as pending too: 1 here, 3 with
    // both queued, 0 at the end.
    for (int i = 0; i < 5000 && db->pendingWrites() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(db->pendingWrites(), 1u) << "the holder runs the writer";

    // Filled in by the completion and read by the test's thread. The plain fields need no lock
    // because done is atomic, is set last, and is checked before they are read.
    struct Outcome {
        std::atomic<bool> done{false};
        std::exception_ptr error;
        int64_t seenByReader = -1;
        bool onWriterThread = false;
    };
    Outcome good, bad;
    auto finish = [&](Outcome& outcome, int64_t v) {
        // v is copied because the returned function outlives the call to finish; the captured
        // references are to variables of the test itself.
        return [&outcome, &db, &writerThread, v](std::exception_ptr e) {
            outcome.error = e;
            outcome.onWriterThread = std::this_thread::get_id() == writerThread;
            // Counts from inside the completion, through a read transaction: a completion called
            // before the commit would find 0 rows for the good write.
            db->readTransaction([&](server::DbConnection& c) {
                outcome.seenByReader = c.queryInt("SELECT COUNT(*) FROM t WHERE v = ?", {v});
            });
            outcome.done = true;
        };
    };
    db->transactionThen([](server::DbConnection& c) { c.query("INSERT INTO t (v) VALUES (1)"); },
                        finish(good, 1));
    db->transactionThen(
        [](server::DbConnection& c) {
            // Inserted before the throw, so that the rollback has something to undo.
            c.query("INSERT INTO t (v) VALUES (2)");
            throw std::invalid_argument("own failure");
        },
        finish(bad, 2));
    EXPECT_FALSE(good.done.load()) << "queued, not run, while the writer is held";
    EXPECT_EQ(db->pendingWrites(), 3u);

    release = true;
    holder.join();
    // If the holder's thread completed both writes, they are done once it is joined. The limited
    // wait also covers completions on another thread, which then fail the onWriterThread check.
    for (int i = 0; i < 5000 && !(good.done && bad.done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(good.done && bad.done);
    EXPECT_FALSE(good.error);
    EXPECT_EQ(good.seenByReader, 1) << "completed after its commit";
    EXPECT_TRUE(good.onWriterThread) << "run and completed by the thread that held the writer";
    ASSERT_TRUE(bad.error);
    EXPECT_THROW(std::rethrow_exception(bad.error), std::invalid_argument);
    EXPECT_EQ(bad.seenByReader, 0) << "its row was rolled back";
    EXPECT_EQ(db->pendingWrites(), 0u);
}

} // namespace
