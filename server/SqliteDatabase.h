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
    void transactionThen(std::function<void(DbConnection&)> work, Completion done) override;
    void readTransaction(const std::function<void(DbConnection&)>& work) override;

    // Writes accepted and not yet committed or failed, counting those of the batch being run.
    size_t pendingWrites();

private:
    class Connection;
    explicit SqliteDatabase(std::unique_ptr<Connection> connection);
    static void rollback(Connection& connection);
    void giveBack(std::unique_ptr<Connection> reader);

    // Writes from many request threads go through the one writing connection in batches. A write is
    // queued with its completion; a thread that queues one while nobody runs the writer runs it, and
    // every write queued meanwhile, in batches: each batch in one transaction, each write under a
    // savepoint of its own, one commit for all, and then each write's completion. A thread that queues a
    // write while another runs the writer goes on at once: nobody waits for the writer but those calling
    // transaction(), and a write's completion comes only after the commit that holds it. A completion
    // runs on the writer's thread, so it must not call transaction() (it would wait for itself).
    struct WriteJob;
    static constexpr size_t kMaxBatch = 32;
    void runBatch(const std::vector<WriteJob*>& batch);

    std::mutex queueMutex_;
    std::deque<std::unique_ptr<WriteJob>> queue_; // waiting for the writer
    size_t running_ = 0;                          // writes of the batch being run
    bool writing_ = false;                        // a thread runs the writer
    std::unique_ptr<Connection> connection_;

    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> readers_; // idle ones; taken out while in use
    bool hasReaders_ = false;                         // set once when opened
};

} // namespace server
