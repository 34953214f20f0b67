#include "server/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace server {

class SqliteDatabase::Connection : public DbConnection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection() override {
        for (auto& [sql, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    DbDialect dialect() const override { return DbDialect::kSqlite; }

    DbRows query(const std::string& sql, const DbParams& params) override {
        sqlite3_stmt* statement = prepared(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i)
            bind(statement, static_cast<int>(i + 1), params[i]);
        DbRows rows;
        int columns = sqlite3_column_count(statement);
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                std::string message = sqlite3_errmsg(db_);
                sqlite3_reset(statement);
                if ((rc & 0xff) == SQLITE_READONLY)
                    throw DbReadOnlyError("sqlite step failed: " + message);
                throw DbError("sqlite step failed: " + message);
            }
            std::vector<std::optional<std::string>> values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    values.emplace_back(std::nullopt);
                } else {
                    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    values.emplace_back(std::string(text, sqlite3_column_bytes(statement, c)));
                }
            }
            rows.emplace_back(std::move(values));
        }
        sqlite3_reset(statement);
        return rows;
    }

    void executeScript(const std::string& sql) override {
        char* message = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            if ((rc & 0xff) == SQLITE_READONLY)
                throw DbReadOnlyError("sqlite exec failed: " + text);
            throw DbError("sqlite exec failed: " + text);
        }
    }

private:
    sqlite3_stmt* prepared(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end())
            return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            throw DbError(std::string("prepare failed: ") + sqlite3_errmsg(db_));
        statements_.emplace(sql, statement);
        return statement;
    }

    static void bind(sqlite3_stmt* statement, int index, const DbValue& value) {
        if (auto* i = std::get_if<int64_t>(&value))
            sqlite3_bind_int64(statement, index, *i);
        else if (auto* d = std::get_if<double>(&value))
            sqlite3_bind_double(statement, index, *d);
        else if (auto* s = std::get_if<std::string>(&value))
            sqlite3_bind_text(statement, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, index);
    }

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

SqliteDatabase::SqliteDatabase(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

SqliteDatabase::~SqliteDatabase() = default;

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::string& error, int readers) {
    // SQLite's count of its memory in use takes one lock of the whole process on every allocation, which
    // the reading connections then wait on in turn. Only possible before SQLite's first use; later
    // calls change nothing.
    static const int memoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)memoryCount;
    // Each connection is used by one thread at a time (the writer by the thread running a batch, a
    // reader while it is taken from readers_), so SQLite needs no lock of its own per connection.
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    auto connection = std::make_unique<Connection>(db);
    try {
        connection->executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    } catch (const DbError& e) {
        error = e.what();
        return nullptr;
    }
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(std::move(connection)));
    // Readers only in WAL mode (an in-memory or otherwise special file keeps the one connection).
    bool wal = false;
    try {
        DbRows mode = database->connection_->query("PRAGMA journal_mode", {});
        wal = !mode.empty() && mode.front().getText(0) == "wal";
    } catch (const DbError&) {
    }
    for (int i = 0; wal && i < readers; ++i) {
        sqlite3* reader = nullptr;
        if (sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(reader);
            break; // fewer readers; the writer serves what they cannot
        }
        sqlite3_busy_timeout(reader, 5000);
        database->readers_.push_back(std::make_unique<Connection>(reader));
    }
    database->hasReaders_ = !database->readers_.empty();
    return database;
}

void SqliteDatabase::readTransaction(const std::function<void(DbConnection&)>& work) {
    std::unique_ptr<Connection> reader;
    {
        std::unique_lock lock(readersMutex_);
        if (readers_.empty() && !hasReaders_)
            lock.unlock();
        else {
            readerFree_.wait(lock, [this] { return !readers_.empty(); });
            reader = std::move(readers_.back());
            readers_.pop_back();
        }
    }
    if (!reader) {
        transaction(work);
        return;
    }
    bool writes = false;
    try {
        reader->query("BEGIN", {});
        work(*reader);
        reader->query("COMMIT", {});
    } catch (const DbReadOnlyError&) {
        writes = true; // run again on the writer, from the start
    } catch (...) {
        rollback(*reader);
        giveBack(std::move(reader));
        throw;
    }
    if (writes)
        rollback(*reader);
    giveBack(std::move(reader));
    if (writes)
        transaction(work);
}

void SqliteDatabase::rollback(Connection& connection) {
    try {
        connection.query("ROLLBACK", {});
    } catch (const DbError&) {
        // The failed statement may already have ended the transaction.
    }
}

void SqliteDatabase::giveBack(std::unique_ptr<Connection> reader) {
    {
        std::lock_guard lock(readersMutex_);
        readers_.push_back(std::move(reader));
    }
    readerFree_.notify_one();
}

struct SqliteDatabase::WriteJob {
    std::function<void(DbConnection&)> work;
    Completion done;
    std::exception_ptr error;
};

void SqliteDatabase::transaction(const std::function<void(DbConnection&)>& work) {
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    std::exception_ptr error;
    transactionThen([&work](DbConnection& c) { work(c); },
                    [&](std::exception_ptr e) {
                        std::lock_guard lock(mutex);
                        error = e;
                        over = true;
                        finished.notify_one(); // under the lock: the waiter cannot return (and free it) first
                    });
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return over; });
    if (error)
        std::rethrow_exception(error);
}

size_t SqliteDatabase::pendingWrites() {
    std::lock_guard lock(queueMutex_);
    return queue_.size() + running_;
}

void SqliteDatabase::transactionThen(std::function<void(DbConnection&)> work, Completion done) {
    auto job = std::make_unique<WriteJob>();
    job->work = std::move(work);
    job->done = std::move(done);
    std::unique_lock lock(queueMutex_);
    queue_.push_back(std::move(job));
    if (writing_)
        return; // the thread running the writer runs it
    // This thread runs the writer until nothing is queued: every write it ran has been answered through its
    // completion, so nobody waits for it to hand the writer on, and the writer never waits for a thread
    // to be woken.
    writing_ = true;
    while (!queue_.empty()) {
        size_t count = std::min(queue_.size(), kMaxBatch);
        std::vector<std::unique_ptr<WriteJob>> batch;
        batch.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        running_ = count;
        lock.unlock();
        std::vector<WriteJob*> jobs;
        jobs.reserve(count);
        for (auto& j : batch)
            jobs.push_back(j.get());
        runBatch(jobs);
        for (WriteJob* j : jobs) {
            try {
                j->done(j->error);
            } catch (...) {
                // A completion's own failure is its caller's; the writer goes on with the others.
            }
        }
        batch.clear(); // the work and completions go before the next batch begins
        lock.lock();
        running_ = 0;
    }
    writing_ = false;
}

void SqliteDatabase::runBatch(const std::vector<WriteJob*>& batch) {
    Connection& db = *connection_;
    try {
        // Prepared once like every other statement (sqlite3_exec would parse them on every request).
        db.query("BEGIN IMMEDIATE", {});
    } catch (...) {
        for (WriteJob* job : batch)
            job->error = std::current_exception();
        return;
    }
    std::vector<WriteJob*> applied;
    for (size_t i = 0; i < batch.size(); ++i) {
        WriteJob* job = batch[i];
        try {
            db.query("SAVEPOINT work", {});
            job->work(db);
            db.query("RELEASE work", {});
            applied.push_back(job);
            continue;
        } catch (...) {
            job->error = std::current_exception();
        }
        try {
            // Undoes this piece of work only; the others in the batch stay.
            db.query("ROLLBACK TO work", {});
            db.query("RELEASE work", {});
        } catch (const DbError&) {
            // The failed statement ended the whole transaction (SQLite does so on some errors), and the
            // work applied before it with it: that work fails too; the rest runs in a batch of its own.
            std::exception_ptr lost =
                std::make_exception_ptr(DbError("the write was rolled back with another that failed"));
            for (WriteJob* gone : applied)
                gone->error = lost;
            rollback(db);
            runBatch(std::vector<WriteJob*>(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end()));
            return;
        }
    }
    try {
        db.query("COMMIT", {});
    } catch (...) {
        for (WriteJob* job : applied)
            job->error = std::current_exception();
        rollback(db);
    }
}

} // namespace server
