#pragma once

#include "server/Database.h"

#include <memory>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

struct sqlite3;

namespace server {

// A SQLite file with one writing connection and a few read-only ones. Writing requests take turns on
// the writer (the file is locked for writing as a whole anyway); reads run on the readers side by side,
// since WAL mode lets readers see the last commit while a writer works. WAL mode also lets several server
// processes share the file.
class SqliteDatabase : public Database {
public:
    static constexpr int kReaders = 8;

    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string& error,
                                                int readers = kReaders);
    ~SqliteDatabase() override;

    DbDialect dialect() const override { return DbDialect::kSqlite; }
    void transaction(const std::function<void(DbConnection&)>& work) override;
    void readTransaction(const std::function<void(DbConnection&)>& work) override;

private:
    class Connection;
    explicit SqliteDatabase(std::unique_ptr<Connection> connection);
    static void rollback(Connection& connection);
    void giveBack(std::unique_ptr<Connection> reader);

    // Writes from many request threads go through the one writing connection in batches: the first
    // waiting thread runs every queued piece of work in one transaction, each under a savepoint of its
    // own, and commits once for all of them. Nobody is answered before the commit. After its own batch
    // that thread runs up to kLeaderBatches - 1 more of the work queued meanwhile, then hands the writer
    // to the oldest waiting thread.
    struct WriteJob;
    static constexpr size_t kMaxBatch = 32;
    static constexpr int kLeaderBatches = 4;
    void runBatch(const std::vector<WriteJob*>& batch);

    std::mutex queueMutex_;
    std::deque<WriteJob*> queue_; // waiting for the writer
    bool writing_ = false;        // a thread runs a batch
    std::unique_ptr<Connection> connection_;

    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> readers_; // idle ones; taken out while in use
    bool hasReaders_ = false;                         // set once when opened
};

} // namespace server
