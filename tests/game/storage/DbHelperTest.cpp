/*
 * Exercises the game's SQLite wrapper on real files in the fixture's writable folder: creating the
 * tables, binding and reading values, failing statements and replacing a damaged file. DbHelper
 * keeps one connection that open() returns and close() ends, so a test that changes the file
 * behind its back closes it first. SQL failures are not thrown to the caller; tests see them in
 * the captured log lines and in what later queries return.
 */
#include "game/storage/DbHelper.h"

#include "game/storage/SecureSettings.h"
#include "tests/support/GameStorageFixture.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace game;

namespace {

class DbHelperTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        // The sink holds a pointer to this fixture, so TearDown() must take it out before the
        // fixture is destroyed.
        eng::setLogSink([this](eng::LogLevel, const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink({});
        GameStorageFixture::TearDown();
    }

    // Runs statements on the file through a connection of its own, before the game opens it.
    void prepareFile(const char* sql) {
        // Must run while DbHelper has no connection open, and closes its own so that the game
        // finds a finished file. A failing ASSERT here leaves this helper but not the calling
        // test.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(pathOf(DbHelper::kFileName).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    static std::vector<std::string> tableNames() {
        std::vector<std::string> names;
        // Opens the database if need be, so calling this on a new file also creates its tables.
        // Sorting by name gives a fixed order to compare with.
        auto cursor =
            DbHelper::open().query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        while (cursor->next())
            names.push_back(cursor->getString(0));
        return names;
    }

    bool logged(const std::string& prefix) const {
        // Compares the start of each line, as the rest may hold SQLite's own wording.
        for (const auto& line : log_)
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> log_;
};

TEST_F(DbHelperTest, FreshFileGetsBothTablesAndVersionOne) {
    auto& db = DbHelper::open();
    EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(pathOf("game.db")));
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"finished", "users"}));
    EXPECT_EQ(db.getVersion(), 1);

    // Every column the progress rows use is there; the foreign key is not enforced.
    db.execSql("INSERT INTO finished(levelId, userId, finishAt, bestTime, worldTime, likes, liked) "
               "VALUES(?,?,?,?,?,?,?)",
               7, 99u, 1700000000, 42, 37, 5, true);
    db.execSql("INSERT INTO users(id, name, avatar, country, created_count, liked_count) VALUES(?,?,?,?,?,?)",
               99u, "Ann", "a1", "NZ", 3, 12);
    // The join finds the row through user 99, who was inserted after the finish that refers to
    // them.
    auto cursor = db.query("SELECT f.bestTime, f.liked, u.name, u.liked_count FROM finished f "
                           "JOIN users u ON u.id = f.userId");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 42);
    EXPECT_EQ(cursor->getInt(1), 1);
    EXPECT_EQ(cursor->getString(2), "Ann");
    EXPECT_EQ(cursor->getInt(3), 12);
    EXPECT_FALSE(cursor->next());
    EXPECT_TRUE(log_.empty());
}

TEST_F(DbHelperTest, ReopeningKeepsRows) {
    DbHelper::open().execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", 3, 20);
    // Ends the connection, so the row has to come from the file, and opening must not create the
    // tables anew over it.
    DbHelper::close();
    auto cursor = DbHelper::open().query("SELECT levelId, bestTime FROM finished");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 3);
    EXPECT_EQ(cursor->getInt(1), 20);
}

TEST_F(DbHelperTest, AnyVersionSetAlreadyCreatesNoTables) {
    // SQLite gives a new file user_version 0, and that is what leads to the tables being created.
    // Any other value counts as already set up, be it the current 1 or an unknown 7, even if the
    // file holds no tables.
    for (int version : {1, 7}) {
        DbHelper::close();
        eng::FileUtils::getInstance().remove(pathOf(DbHelper::kFileName));
        prepareFile(("PRAGMA user_version = " + std::to_string(version) + ";").c_str());
        EXPECT_TRUE(tableNames().empty()) << version;
        EXPECT_EQ(DbHelper::open().getVersion(), version);
    }
}

TEST_F(DbHelperTest, StatementThatDoesNotCompileLogsAndTheNextOneRuns) {
    auto& db = DbHelper::open();
    db.execSql("INSERT INTO nowhere VALUES(?)", 1);
    EXPECT_TRUE(logged("prepare failed: no such table: nowhere")) << (log_.empty() ? "" : log_[0]);

    // A query that fails to compile still returns a cursor that can be used: it has no rows, and
    // its getters give 0 and an empty string.
    auto cursor = db.query("SELECT missing FROM finished");
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 0);
    EXPECT_EQ(cursor->getString(0), "");
    EXPECT_EQ(cursor->getCount(), 0);

    db.execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", 1, 30);
    auto rows = db.query("SELECT levelId, bestTime FROM finished");
    // getCount() is the number of columns, not of rows: two columns were selected, and the calls
    // to next() find a single row.
    EXPECT_EQ(rows->getCount(), 2);
    EXPECT_TRUE(rows->next());
    EXPECT_FALSE(rows->next());
}

TEST_F(DbHelperTest, FailedBindLogsAndTheStatementStillRuns) {
    auto& db = DbHelper::open();
    // One placeholder but two values: 4 goes into levelId, while 9 has no place and its bind
    // fails. The statement runs all the same, with bestTime 5 from its own text.
    db.execSql("INSERT INTO finished(levelId, bestTime) VALUES(?, 5)", 4, 9);
    EXPECT_TRUE(logged("bind 2 arg failed: ")) << (log_.empty() ? "" : log_[0]);
    auto cursor = db.query("SELECT levelId, bestTime FROM finished");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 4);
    EXPECT_EQ(cursor->getInt(1), 5);
}

TEST_F(DbHelperTest, ConstraintViolationReturnsQuietly) {
    auto& db = DbHelper::open();
    db.execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", 1, 10);
    // The same levelId again breaks the table's uniqueness rule, so the row is not added and the
    // first time, 10, stays. Unlike prepare and bind failures, this leaves no log line.
    db.execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", 1, 20);
    EXPECT_TRUE(log_.empty());
    auto cursor = db.query("SELECT bestTime FROM finished");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 10);
}

TEST_F(DbHelperTest, BoundValuesReadBack) {
    auto& db = DbHelper::open();
    {
        // The string is changed and then destroyed after the insert, so the row must not depend on
        // the caller's buffer.
        std::string name = "Zo\xC3\xAB";
        db.execSql("INSERT INTO users(id, name, liked_count) VALUES(?,?,?)", 3000000000u, name, false);
        name.assign("overwritten after binding");
    }
    // Bound text is stored as a value and not parsed as SQL, so the quote and the DROP in it do
    // nothing and the table can still be read below.
    db.execSql("INSERT INTO users(id, name) VALUES(?,?)", 5u, std::string("Robert'); DROP TABLE users;--"));

    auto cursor = db.query("SELECT id, name, avatar, liked_count FROM users ORDER BY id");
    ASSERT_TRUE(cursor->next());
    // 3000000000 - 4294967296 = -1294967296. Being negative, this row also sorts before id 5.
    EXPECT_EQ(cursor->getInt(0), int(3000000000u - 4294967296ll)); // the same 32 bits, read signed
    EXPECT_EQ(cursor->getString(1), "Zo\xC3\xAB");
    EXPECT_EQ(cursor->getString(2), ""); // never set: NULL
    EXPECT_EQ(cursor->getInt(3), 0);
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->getInt(0), 5);
    EXPECT_EQ(cursor->getString(1), "Robert'); DROP TABLE users;--");
    EXPECT_FALSE(cursor->next());

    auto stored = db.query("SELECT count(*) FROM users WHERE id < 0"); // stored signed, not as 3e9
    ASSERT_TRUE(stored->next());
    EXPECT_EQ(stored->getInt(0), 1);
}

TEST_F(DbHelperTest, UnopenableFileLogsAndLaterStatementsFailToCompile) {
    // SQLite creates a missing file but not a missing folder, so opening fails here. open() still
    // returns an object, and each later statement fails with its own log line.
    eng::FileUtils::getInstance().setWritablePath(pathOf("missing/dir/"));
    auto& db = DbHelper::open();
    EXPECT_TRUE(logged("failed to open db"));
    db.execSql("INSERT INTO finished(levelId) VALUES(?)", 1);
    EXPECT_TRUE(logged("prepare failed: "));
    EXPECT_FALSE(db.query("SELECT levelId FROM finished")->next());
}

} // namespace

TEST_F(DbHelperTest, ADamagedFileIsMovedAsideAndAFreshOneTakesItsPlace) {
    auto& files = eng::FileUtils::getInstance();
    // Three kinds of damage. The first leaves half the file plus 100 bytes, the second overwrites
    // the start, where SQLite keeps its header, and the third leaves that header whole and spoils
    // 104 bytes from offset 4096, so a look at the header alone would not find it.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2 + 100); }},
        {"overwritten", [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.begin() + 512, uint8_t('x')); }},
        {"a page scribbled on", [](std::vector<uint8_t>& b) { std::fill(b.begin() + 4096, b.begin() + 4200, uint8_t(0xFF)); }},
    };
    for (const auto& c : cases) {
        DbHelper::close();
        // Empties the folder, so that the files counted as moved aside below come from this case
        // alone.
        for (const auto& name : files.listDirectory(pathOf("")))
            files.remove(pathOf(name));
        // A value other than 0, so that the reset shows. Replacing the file must store 0: the
        // check below reads with a default of -1, which would reveal a missing key.
        SecureSettings::setInt(SecureSettings::kLastUpdate, 1700000000);
        // Enough rows to take the file past 8192 bytes, so the damage at offsets 4096 to 4199
        // falls inside it.
        for (int id = 1; id <= 400; ++id)
            DbHelper::open().execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", id, 10 + id);
        DbHelper::close();
        auto bytes = files.readBytes(pathOf(DbHelper::kFileName));
        ASSERT_TRUE(bytes && bytes->size() > 8192) << c.name;
        c.damage(*bytes);
        ASSERT_TRUE(files.writeBytes(pathOf(DbHelper::kFileName), *bytes));
        // Drops what was logged while the file was being prepared, so the message below must come
        // from opening the damaged one.
        log_.clear();

        auto& db = DbHelper::open();
        // Reading the flag clears it: the first call says true, the next one false.
        EXPECT_TRUE(db.takeReplaced()) << c.name;
        EXPECT_FALSE(db.takeReplaced()) << c.name << ": told once";
        EXPECT_TRUE(logged("game.db is damaged")) << c.name;
        EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, -1), 0) << c.name;
        int asideCount = 0;
        // Counts the moved database by its prefix and leaves out a journal that may have been
        // moved along with it.
        for (const auto& name : files.listDirectory(pathOf("")))
            asideCount += name.rfind("game.db.damaged-", 0) == 0 && name.find("-journal") == std::string::npos;
        EXPECT_EQ(asideCount, 1) << c.name;
        EXPECT_EQ(tableNames(), (std::vector<std::string>{"finished", "users"})) << c.name;
        // Level 5 had a best time of 15 in the old file. After reopening, 50 is the one row left,
        // so the new file keeps later writes and none of the old rows came along.
        db.execSql("INSERT INTO finished(levelId, bestTime) VALUES(?,?)", 5, 50);
        DbHelper::close();
        auto cursor = DbHelper::open().query("SELECT levelId, bestTime FROM finished");
        ASSERT_TRUE(cursor->next()) << c.name << ": the later finish persists";
        EXPECT_EQ(cursor->getInt(1), 50);
        EXPECT_FALSE(cursor->next());
        // The flag stays down, as this opening found a sound file.
        EXPECT_FALSE(DbHelper::open().takeReplaced());
    }
}
