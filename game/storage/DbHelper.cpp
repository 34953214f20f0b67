/*
 * Keeps one shared SQLite connection and runs SQL text through it. The first open() constructs the
 * helper, which checks the file, replaces a damaged one and creates the tables when the version is
 * 0. After that, execSql goes through prepare, bindArg and stepAndFinalize, while query hands the
 * prepared statement to a Cursor that finalises it.
 */
#include "game/storage/DbHelper.h"

#include "game/storage/SecureSettings.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace game {
namespace {

const char* const kCreateUsers = "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY,name TEXT,avatar "
                                 "TEXT,country TEXT,created_count INTEGER,liked_count INTEGER);";
// With levelId as the primary key a level has at most one row, and userId points at the level's
// author in users.
const char* const kCreateFinished =
    "CREATE TABLE IF NOT EXISTS finished (levelId INTEGER PRIMARY KEY,userId INTEGER,finishAt "
    "INTEGER,bestTime INTEGER,worldTime INTEGER,liked INTEGER,likes INTEGER,FOREIGN KEY(userId) "
    "REFERENCES users(id)); ";

// A null pointer means closed, which lets open() build a new helper after close() has destroyed
// the old one.
std::unique_ptr<DbHelper>& instance() {
    static std::unique_ptr<DbHelper> helper;
    return helper;
}

} // namespace

DbHelper& DbHelper::open() {
    auto& helper = instance();
    if (!helper)
        helper.reset(new DbHelper());
    return *helper;
}

void DbHelper::close() {
    instance().reset();
}

// "ok" when the file is a whole database, else what is wrong with it.
std::string DbHelper::check() {
    sqlite3_stmt* statement = nullptr;
    // Opening a file does not prove that it is a database, because SQLite reads it lazily. The
    // first statement to touch the content can fail here or at the step below, so both paths
    // return the error text as the verdict.
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &statement, nullptr) != SQLITE_OK) {
        std::string error = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return error;
    }
    std::string verdict;
    int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        // The text belongs to the statement, so it is copied before the statement is finalised.
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        verdict = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(statement);
    return verdict;
}

DbHelper::DbHelper() {
    auto& files = eng::FileUtils::getInstance();
    std::string path = files.getWritablePath() + kFileName;
    // SQLite creates the file when it does not exist. An empty file passes the check and has
    // version 0, so it gets its tables further down.
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        eng::logError("failed to open db");
        return;
    }
    std::string verdict = check();
    if (verdict != "ok") {
        // A damaged file would refuse every later write without a word: keep it aside under a name of its
        // own for whoever wants to look at it, and start a fresh one. The finish times come back from the
        // server for a signed-in player (the sync point goes back to the start).
        sqlite3_close_v2(db_);
        db_ = nullptr;
        std::string aside = path + ".damaged-" + std::to_string(std::time(nullptr));
        // A second damaged file within the same second would get the same name, so a counter is
        // added: "-1", then "-2", until the name is free.
        for (int n = 1; files.isFileExist(aside); ++n)
            aside = path + ".damaged-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
        bool moved = files.renameFile(path, aside);
        // SQLite finds these side files by the database's name. Left behind, they could be applied
        // to the new database, so they move along with the old one.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (files.isFileExist(path + suffix))
                files.renameFile(path + suffix, aside + suffix);
        eng::logError("%s is damaged (%s): %s, starting a new one", kFileName, verdict.c_str(),
                      moved ? ("moved aside as " + aside.substr(aside.rfind('/') + 1)).c_str()
                            : "could not be moved aside");
        replaced_ = true;
        SecureSettings::setInt(SecureSettings::kLastUpdate, 0);
        // When the rename failed the damaged file still has its name, so it is not opened again
        // and db_ stays null.
        if (!moved || sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
            eng::logError("failed to open db");
            return;
        }
    }
    // The version is written after the tables are created, and the statements use IF NOT EXISTS,
    // so running this step again does no harm to existing tables.
    if (getVersion() == 0) {
        createTables();
        setVersion(kVersion);
    }
}

DbHelper::~DbHelper() {
    // A no-op on null; the handle of a failed open is closed too. A cursor still alive keeps the
    // connection until it is destroyed.
    sqlite3_close_v2(db_);
}

sqlite3_stmt* DbHelper::prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        eng::logError("prepare failed: %s", sqlite3_errmsg(db_));
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// The statement must not be null; execSql returns early when prepare gave none.
void DbHelper::stepAndFinalize(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

std::unique_ptr<Cursor> DbHelper::query(const std::string& sql) {
    return std::make_unique<Cursor>(prepare(sql));
}

void DbHelper::checkBind(int result, int index) {
    if (result != SQLITE_OK)
        eng::logError("bind %d arg failed: %s", index, sqlite3_errmsg(db_));
}

void DbHelper::bindArg(sqlite3_stmt* statement, int index, int value) {
    checkBind(sqlite3_bind_int(statement, index, value), index);
}

// The bits are kept, so 3000000000 is stored as -1294967296 and a cast back to unsigned restores
// it.
void DbHelper::bindArg(sqlite3_stmt* statement, int index, unsigned int value) {
    bindArg(statement, index, int(value));
}

void DbHelper::bindArg(sqlite3_stmt* statement, int index, bool value) {
    bindArg(statement, index, value ? 1 : 0);
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be gone before the statement
// runs. The const char* overload relies on this, since it passes a temporary.
void DbHelper::bindArg(sqlite3_stmt* statement, int index, const std::string& value) {
    checkBind(sqlite3_bind_text(statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT), index);
}

// Without this overload a literal would pick the bool one, because a pointer converts to bool
// before it converts to std::string. The pointer must not be null.
void DbHelper::bindArg(sqlite3_stmt* statement, int index, const char* value) {
    bindArg(statement, index, std::string(value));
}

bool DbHelper::takeReplaced() {
    bool replaced = replaced_;
    replaced_ = false;
    return replaced;
}

int DbHelper::getVersion() {
    auto cursor = query("PRAGMA user_version;");
    return cursor->next() ? cursor->getInt(0) : 0;
}

void DbHelper::setVersion(int version) {
    char sql[48];
    std::snprintf(sql, sizeof sql, "PRAGMA user_version = %d;", version);
    execSql(sql);
}

void DbHelper::createTables() {
    execSql(kCreateUsers);
    execSql(kCreateFinished);
}

} // namespace game
