#pragma once

#include "game/storage/Cursor.h"

#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace game {

// The one connection to the local database "game.db" in the writable directory: the players' finished
// levels with best times (`finished`) and the authors of those levels (`users`). A fresh file gets both
// tables and schema version 1; any other version is taken as it is.
//
// The file is checked when it opens. One that is not a whole database (cut short, overwritten) is renamed
// "game.db.damaged-<unix time>", a fresh one takes its place, the log says so, and the secure setting
// "lastUpdate" goes back to 0 so that the next sync of finish times brings every time back.
//
// Statements are compiled, bound and run one call at a time, with values only ever bound to `?`
// placeholders. Failures are logged ("prepare failed: %s", "bind %d arg failed: %s") and never reported to
// the caller; a statement that fails while running (a constraint, a full disk) is not noticed at all.
// Main thread only: there is no lock.
class DbHelper {
public:
    static constexpr const char* kFileName = "game.db";
    static constexpr int kVersion = 1;

    // The connection, opened on the first call.
    static DbHelper& open();
    // Closes the connection; the next open() opens "game.db" of the writable directory again (tests that
    // change the writable directory use it).
    static void close();

    ~DbHelper();
    DbHelper(const DbHelper&) = delete;
    DbHelper& operator=(const DbHelper&) = delete;

    // Runs one statement that returns no rows, binding `args` to its placeholders from index 1 on.
    // Arguments: int, unsigned int (the same 32 bits, so 2^31 and above read back negative), bool (1 or 0),
    // and text (copied when bound).
    template <typename... Args>
    void execSql(const std::string& sql, const Args&... args) {
        sqlite3_stmt* statement = prepare(sql);
        if (!statement)
            return;
        if constexpr (sizeof...(Args) > 0)
            bindArg(statement, 1, args...);
        stepAndFinalize(statement);
    }

    // A cursor on a statement that returns rows; one that yields no rows when it does not compile.
    std::unique_ptr<Cursor> query(const std::string& sql);

    void bindArg(sqlite3_stmt* statement, int index, int value);
    void bindArg(sqlite3_stmt* statement, int index, unsigned int value);
    void bindArg(sqlite3_stmt* statement, int index, bool value);
    void bindArg(sqlite3_stmt* statement, int index, const std::string& value);
    void bindArg(sqlite3_stmt* statement, int index, const char* value);
    template <typename First, typename Second, typename... Rest>
    void bindArg(sqlite3_stmt* statement, int index, const First& first, const Second& second,
                 const Rest&... rest) {
        bindArg(statement, index, first);
        bindArg(statement, index + 1, second, rest...);
    }

    // The schema version in the file's header ("PRAGMA user_version"); 0 when never set.
    int getVersion();
    // Whether the file was found damaged and replaced when it opened, once: the call clears it.
    bool takeReplaced();
    void setVersion(int version);
    void createTables();

private:
    DbHelper();

    // The compiled statement, or null (logged) when it does not compile.
    sqlite3_stmt* prepare(const std::string& sql);
    static void stepAndFinalize(sqlite3_stmt* statement);
    void checkBind(int result, int index);
    std::string check();

    sqlite3* db_ = nullptr;
    bool replaced_ = false;
};

} // namespace game
