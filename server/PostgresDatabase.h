#pragma once

#include "server/Database.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

// A PostgreSQL database reached through libpq with a small pool of connections, so that several
// requests of one process run at once; several server processes may share the database.
class PostgresDatabase : public Database {
public:
    static std::unique_ptr<PostgresDatabase> open(const std::string& url, std::string& error,
                                                  int connections);
    ~PostgresDatabase() override;

    DbDialect dialect() const override { return DbDialect::kPostgres; }
    void transaction(const std::function<void(DbConnection&)>& work) override;

    // "?" placeholders become "$1", "$2", ... (statement texts are the code's own and hold no "?"
    // inside quotes).
    static std::string numberPlaceholders(const std::string& sql);

private:
    class Connection;
    PostgresDatabase() = default;

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace server
