#include "game/storage/DbHelper.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <sqlite3.h>

#include <cstdio>

namespace game {
namespace {

const char* const kCreateUsers = "CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY,name TEXT,avatar "
                                 "TEXT,country TEXT,created_count INTEGER,liked_count INTEGER);";
const char* const kCreateFinished =
    "CREATE TABLE IF NOT EXISTS finished (levelId INTEGER PRIMARY KEY,userId INTEGER,finishAt "
    "INTEGER,bestTime INTEGER,worldTime INTEGER,liked INTEGER,likes INTEGER,FOREIGN KEY(userId) "
    "REFERENCES users(id)); ";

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

DbHelper::DbHelper() {
    std::string path = eng::FileUtils::getInstance().getWritablePath() + kFileName;
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        eng::logError("failed to open db");
        return;
    }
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

void DbHelper::bindArg(sqlite3_stmt* statement, int index, unsigned int value) {
    bindArg(statement, index, int(value));
}

void DbHelper::bindArg(sqlite3_stmt* statement, int index, bool value) {
    bindArg(statement, index, value ? 1 : 0);
}

void DbHelper::bindArg(sqlite3_stmt* statement, int index, const std::string& value) {
    checkBind(sqlite3_bind_text(statement, index, value.data(), int(value.size()), SQLITE_TRANSIENT), index);
}

void DbHelper::bindArg(sqlite3_stmt* statement, int index, const char* value) {
    bindArg(statement, index, std::string(value));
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
