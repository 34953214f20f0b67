/*
 * Runs database work on PostgreSQL through a fixed pool of connections. transaction() takes an
 * idle connection, wraps the caller's work in BEGIN and COMMIT, and puts the connection back
 * whether the work succeeds or throws. Queries inside it are prepared once per connection and then
 * reused by name. Results and errors of every statement go through collect(), which turns a
 * failure into a DbError; that exception is what triggers the rollback.
 */
#include "server/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <unordered_map>

namespace server {
namespace {

// Type ids of the PostgreSQL catalogue for the bound argument kinds.
constexpr Oid kInt8Oid = 20;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kTextOid = 25;

Oid typeOf(const DbValue& value) {
    if (std::holds_alternative<int64_t>(value))
        return kInt8Oid;
    if (std::holds_alternative<double>(value))
        return kFloat8Oid;
    if (std::holds_alternative<std::string>(value))
        return kTextOid;
    // A null has no type of its own; type id 0 lets the server infer one from the statement.
    return 0;
}

std::string textOf(const DbValue& value) {
    if (auto* i = std::get_if<int64_t>(&value))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        char buffer[64];
        // 17 significant digits are enough for a double to come back from its text unchanged.
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        return buffer;
    }
    if (auto* s = std::get_if<std::string>(&value))
        return *s;
    return {};
}

} // namespace

// Owns one PGconn and the statements prepared in its session. Prepared statements belong to a
// session, so each connection keeps its own table of names.
class PostgresDatabase::Connection : public DbConnection {
public:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    ~Connection() override { PQfinish(conn_); }

    DbDialect dialect() const override { return DbDialect::kPostgres; }

    DbRows query(const std::string& sql, const DbParams& params) override {
        std::vector<Oid> types;
        // The argument types are part of the key, because a statement is prepared for fixed types.
        // The same SQL with an integer and then a null gives the endings "20," and "0," and so two
        // statements.
        std::string key = sql;
        key.push_back('\0');
        for (const auto& p : params) {
            types.push_back(typeOf(p));
            key += std::to_string(types.back()) + ",";
        }
        const std::string& name = prepared(key, sql, types);

        std::vector<std::string> texts;
        std::vector<const char*> values;
        texts.reserve(params.size());
        for (const auto& p : params)
            texts.push_back(textOf(p));
        // Filled once `texts` is complete, as the pointers lead into its strings and must stay
        // valid until the call below. A null is passed as a null pointer, which keeps it distinct
        // from empty text.
        for (size_t i = 0; i < params.size(); ++i)
            values.push_back(std::holds_alternative<std::monostate>(params[i]) ? nullptr : texts[i].c_str());

        // The null length and format arrays mean that the parameters are sent as text, and the
        // final 0 asks for text results, which is the form collect() reads.
        PGresult* result = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                          nullptr, nullptr, 0);
        return collect(result);
    }

    // PQexec accepts several statements in one text but takes no parameters. It returns the last
    // result, whose rows are dropped here.
    void executeScript(const std::string& sql) override {
        PGresult* result = PQexec(conn_, sql.c_str());
        collect(result);
    }

    // Tells the last state libpq knows of without asking the server, so a lost connection shows
    // once a call on it has failed.
    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

    void reset() {
        PQreset(conn_);
        // The new session knows none of the old statements; a name left here would be executed
        // without existing there.
        statements_.clear();
    }

private:
    const std::string& prepared(const std::string& key, const std::string& sql,
                                const std::vector<Oid>& types) {
        auto found = statements_.find(key);
        if (found != statements_.end())
            return found->second;
        // Names run s1, s2 and so on. They stay unique because entries are never removed singly,
        // just all at once in reset().
        std::string name = "s" + std::to_string(statements_.size() + 1);
        PGresult* result = PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(),
                                     static_cast<int>(types.size()), types.data());
        // Throws if preparing failed, before the name is remembered, so the next attempt prepares
        // again. A later rollback does not undo a prepared statement, so the entry stays valid.
        collect(result);
        return statements_.emplace(key, name).first->second;
    }

    // Takes over the result and clears it on success and on failure. A command without rows gives
    // an empty DbRows.
    DbRows collect(PGresult* result) {
        ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // libpq gives a null result when it could not get one at all; the message is then on
            // the connection. It is copied before PQclear() frees the result's text.
            std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn_);
            PQclear(result);
            throw DbError("postgres: " + message);
        }
        DbRows rows;
        int count = PQntuples(result);
        int columns = PQnfields(result);
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            std::vector<std::optional<std::string>> values;
            values.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                // Needed because PQgetvalue() returns an empty string for a null as well.
                if (PQgetisnull(result, r, c))
                    values.emplace_back(std::nullopt);
                else
                    values.emplace_back(std::string(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            }
            rows.emplace_back(std::move(values));
        }
        PQclear(result);
        return rows;
    }

    PGconn* conn_;
    std::unordered_map<std::string, std::string> statements_;
};

// For example, "a = ? AND b = ?" becomes "a = $1 AND b = $2".
std::string PostgresDatabase::numberPlaceholders(const std::string& sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(next++);
        else
            out.push_back(c);
    }
    return out;
}

// Defined here, where Connection is complete; the header just declares it, and destroying the
// pool's pointers needs the full type.
PostgresDatabase::~PostgresDatabase() = default;

// Opens at least one connection, even when asked for 0. If any of them fails, the result is null
// and those already opened are closed along with `db`.
std::unique_ptr<PostgresDatabase> PostgresDatabase::open(const std::string& url, std::string& error,
                                                         int connections) {
    std::unique_ptr<PostgresDatabase> db(new PostgresDatabase());
    for (int i = 0; i < std::max(connections, 1); ++i) {
        PGconn* conn = PQconnectdb(url.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn);
            // A failed PGconn still has to be released, and no Connection owns it yet.
            PQfinish(conn);
            return nullptr;
        }
        auto connection = std::make_unique<Connection>(conn);
        try {
            connection->executeScript("SET client_min_messages TO WARNING");
        } catch (const DbError& e) {
            error = e.what();
            return nullptr;
        }
        db->idle_.push_back(std::move(connection));
    }
    return db;
}

// Blocks until a connection is idle and then has it to itself; the mutex is held just while taking
// it and giving it back. `work` has to use the connection it is handed: calling transaction()
// again from inside takes a second one, and with a pool of one it would wait for itself.
void PostgresDatabase::transaction(const std::function<void(DbConnection&)>& work) {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return !idle_.empty(); });
        connection = std::move(idle_.back());
        idle_.pop_back();
    }
    auto giveBack = [&] {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
        available_.notify_one();
    };
    // Reconnecting happens outside the lock, so other threads are not held up. If it fails, BEGIN
    // throws, the connection goes back, and its next user tries again.
    if (!connection->healthy())
        connection->reset();
    try {
        connection->executeScript("BEGIN");
        work(*connection);
        connection->executeScript("COMMIT");
    } catch (...) {
        try {
            connection->executeScript("ROLLBACK");
        } catch (const DbError&) {
            // A lost connection has no transaction left to roll back; it is reset on next use.
        }
        giveBack();
        // Passes on the original exception, not one from the rollback, after the connection has
        // been returned.
        throw;
    }
    giveBack();
}

} // namespace server
