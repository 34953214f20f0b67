#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace server {

// A bound statement argument. Every value from outside reaches SQL only this way.
using DbValue = std::variant<std::monostate, int64_t, double, std::string>;
using DbParams = std::vector<DbValue>;

// Thrown by the database classes; the API turns it into a 500 reply and a log line.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A statement tried to write on a read-only connection (see Database::readTransaction).
class DbReadOnlyError : public DbError {
public:
    using DbError::DbError;
};

// One result row. Values arrive as text from both engines (SQLite's column text, libpq's text format).
class DbRow {
public:
    explicit DbRow(std::vector<std::optional<std::string>> values) : values_(std::move(values)) {}

    bool isNull(size_t column) const { return !values_.at(column).has_value(); }
    int64_t getInt(size_t column) const;
    double getDouble(size_t column) const;
    std::string getText(size_t column) const { return values_.at(column).value_or(std::string()); }
    size_t size() const { return values_.size(); }

private:
    std::vector<std::optional<std::string>> values_;
};

using DbRows = std::vector<DbRow>;

enum class DbDialect { kSqlite, kPostgres };

// One connection. Statements are written once in the code with `?` placeholders; the connection
// prepares each text once, keeps it, and binds the arguments on every run.
class DbConnection {
public:
    virtual ~DbConnection() = default;
    virtual DbDialect dialect() const = 0;
    virtual DbRows query(const std::string& sql, const DbParams& params = {}) = 0;
    // Runs a statement that is not prepared: schema text written in the code, never outside input.
    virtual void executeScript(const std::string& sql) = 0;

    std::optional<DbRow> queryOne(const std::string& sql, const DbParams& params = {});
    int64_t queryInt(const std::string& sql, const DbParams& params = {}, int64_t fallback = 0);
};

// A database: SQLite file or PostgreSQL server. `transaction` runs the function on one connection
// inside BEGIN/COMMIT and rolls back when it throws (the exception then goes on to the caller).
class Database {
public:
    virtual ~Database() = default;
    virtual DbDialect dialect() const = 0;
    virtual void transaction(const std::function<void(DbConnection&)>& work) = 0;

    // Called once a write's transaction has committed (null) or failed (the error that undid it).
    using Completion = std::function<void(std::exception_ptr)>;
    // The same as transaction(), except that the caller need not wait for it: `work` may run later, in a
    // transaction another thread runs, and `done` is called once, on whichever thread ran it, after the
    // commit or with the error. Both must own what they use. Never throws once the work is accepted. By
    // default transaction() runs in the caller's thread and `done` is called before this returns.
    virtual void transactionThen(std::function<void(DbConnection&)> work, Completion done);
    // The same for work that most likely only reads: it may run on a read-only connection beside other
    // readers. Work that turns out to write is rolled back there and run again through transaction(), so
    // it must have no effect outside the database. By default the same as transaction().
    virtual void readTransaction(const std::function<void(DbConnection&)>& work) { transaction(work); }

    // "postgresql://..." or "postgres://..." opens PostgreSQL with `connections` connections; anything
    // else is a SQLite file path.
    static std::unique_ptr<Database> open(const std::string& location, std::string& error,
                                          int connections = 4);
};

} // namespace server
