#pragma once

#include "server/Database.h"

#include <memory>
#include <mutex>

struct sqlite3;

namespace server {

// A SQLite file with one connection. Requests take turns on it (the file is locked for writing as a
// whole anyway); WAL mode lets several server processes share the file for reading.
class SqliteDatabase : public Database {
public:
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string& error);
    ~SqliteDatabase() override;

    DbDialect dialect() const override { return DbDialect::kSqlite; }
    void transaction(const std::function<void(DbConnection&)>& work) override;

private:
    class Connection;
    explicit SqliteDatabase(std::unique_ptr<Connection> connection);

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

} // namespace server
