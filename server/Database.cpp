/*
 * Supplies what both engines share: reading numbers from column text, shortcuts over query, the
 * default transactionThen and the choice of engine by location. queryInt rests on queryOne, which
 * rests on the engine's own query. A NULL column reads as 0 in the number getters, while queryInt
 * gives its fallback for it.
 */
#include "server/Database.h"

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

#include <charconv>
#include <cstdlib>

namespace server {

int64_t DbRow::getInt(size_t column) const {
    const auto& value = values_.at(column);
    if (!value)
        return 0;
    int64_t out = 0;
    // from_chars stops at the first non-digit, so "37.5000" gives 37 without an error.
    auto [ptr, ec] = std::from_chars(value->data(), value->data() + value->size(), out);
    if (ec != std::errc()) {
        // PostgreSQL writes AVG and SUM of integers as numerics such as "37.5000".
        return static_cast<int64_t>(std::strtod(value->c_str(), nullptr));
    }
    return out;
}

double DbRow::getDouble(size_t column) const {
    const auto& value = values_.at(column);
    return value ? std::strtod(value->c_str(), nullptr) : 0.0;
}

std::optional<DbRow> DbConnection::queryOne(const std::string& sql, const DbParams& params) {
    DbRows rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    // Further rows are dropped, though query has fetched them.
    return std::move(rows.front());
}

int64_t DbConnection::queryInt(const std::string& sql, const DbParams& params, int64_t fallback) {
    auto row = queryOne(sql, params);
    if (!row || row->size() == 0 || row->isNull(0))
        return fallback;
    return row->getInt(0);
}

void Database::transactionThen(std::function<void(DbConnection&)> work, Completion done) {
    std::exception_ptr error;
    try {
        transaction(work);
    } catch (...) {
        error = std::current_exception();
    }
    // Called outside the try, so an exception from done is not taken for a failure of the work.
    done(error);
}

std::unique_ptr<Database> Database::open(const std::string& location, std::string& error, int connections) {
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0)
        return PostgresDatabase::open(location, error, connections);
    return SqliteDatabase::open(location, error);
}

} // namespace server
