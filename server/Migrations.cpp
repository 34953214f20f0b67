#include "server/Migrations.h"

#include "server/LevelLookup.h"

#include <utility>
#include <vector>

namespace server {
namespace {

// Built-in levels own 1..99,999, so server levels start at 100,000. User ids below 1,000 are reserved
// for the server's own accounts (8 is the official author).
constexpr int64_t kFirstLevelId = LevelLookup::kMaxBuiltinId + 1;
constexpr int64_t kFirstUserId = 1000;

// One schema text serves both databases. Column types are written as PostgreSQL names them (SQLite
// reads BIGINT as INTEGER, which is what it stores anyway); SERIAL_KEY is a generated id column.
struct Trigger {
    const char* name;
    const char* event; // "AFTER INSERT ON likes"
    const char* when;  // a condition on NEW/OLD, or empty
    const char* body;  // statements, each ending in ';'
};

struct Step {
    int version;
    const char* schema;
    std::vector<std::pair<const char*, int64_t>> firstIds = {}; // tables whose ids do not start at 1
    std::vector<Trigger> triggers = {};                          // written for each dialect
    const char* fill = "";                                       // runs after the triggers exist
};

// The author of the level a like or comment belongs to (none for built-in and daily ids).
#define AUTHOR_OF(row) "(SELECT author_id FROM levels WHERE id = " row ".level_id)"

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {1,
         R"(
CREATE TABLE users (
    id SERIAL_KEY,
    name TEXT NOT NULL DEFAULT '',
    avatar TEXT NOT NULL DEFAULT '',
    decor TEXT NOT NULL DEFAULT '',
    country TEXT NOT NULL DEFAULT '',
    timezone TEXT NOT NULL DEFAULT '',
    share_code TEXT NOT NULL UNIQUE,
    token_hash TEXT UNIQUE,
    is_fake INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL);
CREATE TABLE levels (
    id SERIAL_KEY,
    author_id BIGINT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    data TEXT NOT NULL,
    share_code TEXT NOT NULL UNIQUE,
    status INTEGER NOT NULL DEFAULT 0,
    pool INTEGER NOT NULL DEFAULT 0,
    sort BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    updated_at BIGINT NOT NULL);
CREATE INDEX levels_author ON levels(author_id);
CREATE INDEX levels_created ON levels(pool, status, created_at);
CREATE TABLE likes (
    level_id BIGINT NOT NULL, user_id BIGINT NOT NULL, created_at BIGINT NOT NULL,
    PRIMARY KEY(level_id, user_id));
CREATE INDEX likes_user ON likes(user_id, created_at);
CREATE TABLE comments (
    id SERIAL_KEY,
    level_id BIGINT NOT NULL, user_id BIGINT NOT NULL, content TEXT NOT NULL, created_at BIGINT NOT NULL);
CREATE INDEX comments_level ON comments(level_id, id);
CREATE TABLE reports (
    level_id BIGINT NOT NULL, user_id BIGINT NOT NULL, created_at BIGINT NOT NULL,
    PRIMARY KEY(level_id, user_id));
CREATE TABLE finishes (
    user_id BIGINT NOT NULL, level_id BIGINT NOT NULL, seconds BIGINT NOT NULL, updated_at BIGINT NOT NULL,
    PRIMARY KEY(user_id, level_id));
CREATE INDEX finishes_level ON finishes(level_id);
CREATE INDEX finishes_updated ON finishes(user_id, updated_at);
CREATE TABLE follows (
    follower_id BIGINT NOT NULL, followee_id BIGINT NOT NULL, created_at BIGINT NOT NULL,
    PRIMARY KEY(follower_id, followee_id));
CREATE INDEX follows_followee ON follows(followee_id);
CREATE TABLE messages (
    id SERIAL_KEY,
    user_id BIGINT NOT NULL, type INTEGER NOT NULL, from_user_id BIGINT NOT NULL, level_id BIGINT NOT NULL,
    content TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL);
CREATE INDEX messages_user ON messages(user_id, id);
CREATE TABLE help_requests (
    token_hash TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL, level_id BIGINT NOT NULL,
    helper_id BIGINT, seconds BIGINT, created_at BIGINT NOT NULL, done_at BIGINT);
CREATE INDEX help_user_level ON help_requests(user_id, level_id);
CREATE TABLE devices (
    user_id BIGINT NOT NULL, token_hash TEXT NOT NULL, plat INTEGER NOT NULL, updated_at BIGINT NOT NULL,
    PRIMARY KEY(user_id, token_hash));
CREATE TABLE rate_events (user_id BIGINT NOT NULL, kind TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX rate_events_user ON rate_events(user_id, kind, at);
CREATE TABLE promo_devices (guid TEXT PRIMARY KEY, created_at BIGINT NOT NULL, last_seen BIGINT NOT NULL);
CREATE TABLE promo_events (event TEXT PRIMARY KEY, count BIGINT NOT NULL);
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)",
         {{"users", kFirstUserId}, {"levels", kFirstLevelId}}},
        // Counts that every list shows, kept beside the rows they count so that a list is one indexed
        // read. Triggers update them in the transaction of each write. Per level id (built-in and
        // daily ids too): likes, likes from players other than the author, comments, finishes and the
        // sum of their seconds; per player: visible levels, players followed, followers, likes of all
        // their levels. Where one write changes two players' rows, one statement updates both (in
        // key order), and a level's counts are always updated before a player's, so that concurrent
        // writers take the row locks in the same order. Messages get an index by level and sender: a
        // like asks whether its player was already told of it, and deleting a level removes its
        // messages, and both read every message without it.
        {2,
         R"(
CREATE TABLE level_stats (
    level_id BIGINT PRIMARY KEY,
    likes BIGINT NOT NULL DEFAULT 0,
    other_likes BIGINT NOT NULL DEFAULT 0,
    comments BIGINT NOT NULL DEFAULT 0,
    finishes BIGINT NOT NULL DEFAULT 0,
    seconds BIGINT NOT NULL DEFAULT 0);
ALTER TABLE users ADD COLUMN level_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN follow_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN fan_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE users ADD COLUMN like_count BIGINT NOT NULL DEFAULT 0;
CREATE INDEX messages_level ON messages(level_id, from_user_id, type);
)",
         {},
         {
             {"likes_added", "AFTER INSERT ON likes", "",
              "INSERT INTO level_stats(level_id, likes, other_likes)"
              " VALUES(NEW.level_id, 1, CASE WHEN NEW.user_id = " AUTHOR_OF("NEW") " THEN 0 ELSE 1 END)"
              " ON CONFLICT(level_id) DO UPDATE SET likes = level_stats.likes + 1,"
              " other_likes = level_stats.other_likes + excluded.other_likes;"
              "UPDATE users SET like_count = like_count + 1 WHERE id = " AUTHOR_OF("NEW") ";"},
             {"likes_removed", "AFTER DELETE ON likes", "",
              "UPDATE level_stats SET likes = likes - 1,"
              " other_likes = other_likes - CASE WHEN OLD.user_id = " AUTHOR_OF("OLD") " THEN 0 ELSE 1 END"
              " WHERE level_id = OLD.level_id;"
              "UPDATE users SET like_count = like_count - 1 WHERE id = " AUTHOR_OF("OLD") ";"},
             {"comments_added", "AFTER INSERT ON comments", "",
              "INSERT INTO level_stats(level_id, comments) VALUES(NEW.level_id, 1)"
              " ON CONFLICT(level_id) DO UPDATE SET comments = level_stats.comments + 1;"},
             {"comments_removed", "AFTER DELETE ON comments", "",
              "UPDATE level_stats SET comments = comments - 1 WHERE level_id = OLD.level_id;"},
             {"finishes_added", "AFTER INSERT ON finishes", "",
              "INSERT INTO level_stats(level_id, finishes, seconds) VALUES(NEW.level_id, 1, NEW.seconds)"
              " ON CONFLICT(level_id) DO UPDATE SET finishes = level_stats.finishes + 1,"
              " seconds = level_stats.seconds + excluded.seconds;"},
             {"finishes_changed", "AFTER UPDATE ON finishes", "",
              "UPDATE level_stats SET finishes = finishes - 1, seconds = seconds - OLD.seconds"
              " WHERE level_id = OLD.level_id;"
              "INSERT INTO level_stats(level_id, finishes, seconds) VALUES(NEW.level_id, 1, NEW.seconds)"
              " ON CONFLICT(level_id) DO UPDATE SET finishes = level_stats.finishes + 1,"
              " seconds = level_stats.seconds + excluded.seconds;"},
             {"finishes_removed", "AFTER DELETE ON finishes", "",
              "UPDATE level_stats SET finishes = finishes - 1, seconds = seconds - OLD.seconds"
              " WHERE level_id = OLD.level_id;"},
             {"follows_added", "AFTER INSERT ON follows", "",
              "UPDATE users SET follow_count = follow_count + CASE WHEN id = NEW.follower_id THEN 1 ELSE 0 END,"
              " fan_count = fan_count + CASE WHEN id = NEW.followee_id THEN 1 ELSE 0 END"
              " WHERE id IN (NEW.follower_id, NEW.followee_id);"},
             {"follows_removed", "AFTER DELETE ON follows", "",
              "UPDATE users SET follow_count = follow_count - CASE WHEN id = OLD.follower_id THEN 1 ELSE 0 END,"
              " fan_count = fan_count - CASE WHEN id = OLD.followee_id THEN 1 ELSE 0 END"
              " WHERE id IN (OLD.follower_id, OLD.followee_id);"},
             {"levels_added", "AFTER INSERT ON levels", "",
              "UPDATE users SET level_count = level_count + CASE WHEN NEW.pool = 0 THEN 1 ELSE 0 END,"
              " like_count = like_count + (SELECT COUNT(*) FROM likes WHERE level_id = NEW.id)"
              " WHERE id = NEW.author_id;"},
             {"levels_removed", "AFTER DELETE ON levels", "",
              "UPDATE users SET level_count = level_count - CASE WHEN OLD.pool = 0 THEN 1 ELSE 0 END,"
              " like_count = like_count - (SELECT COUNT(*) FROM likes WHERE level_id = OLD.id)"
              " WHERE id = OLD.author_id;"},
             {"levels_moved", "AFTER UPDATE OF author_id, pool ON levels",
              "OLD.author_id <> NEW.author_id OR OLD.pool <> NEW.pool",
              "UPDATE level_stats SET other_likes ="
              " (SELECT COUNT(*) FROM likes WHERE level_id = NEW.id AND user_id <> NEW.author_id)"
              " WHERE level_id = NEW.id;"
              "UPDATE users SET"
              " level_count = level_count - CASE WHEN id = OLD.author_id AND OLD.pool = 0 THEN 1 ELSE 0 END"
              " + CASE WHEN id = NEW.author_id AND NEW.pool = 0 THEN 1 ELSE 0 END,"
              " like_count = like_count + (SELECT COUNT(*) FROM likes WHERE level_id = NEW.id)"
              " * (CASE WHEN id = NEW.author_id THEN 1 ELSE 0 END - CASE WHEN id = OLD.author_id THEN 1 ELSE 0 END)"
              " WHERE id IN (OLD.author_id, NEW.author_id);"},
         },
         R"(
INSERT INTO level_stats(level_id, likes, other_likes, comments, finishes, seconds)
SELECT level_id, SUM(likes), SUM(other_likes), SUM(comments), SUM(finishes), SUM(seconds) FROM (
    SELECT k.level_id, 1 AS likes, CASE WHEN k.user_id = l.author_id THEN 0 ELSE 1 END AS other_likes,
        0 AS comments, 0 AS finishes, 0 AS seconds
        FROM likes k LEFT JOIN levels l ON l.id = k.level_id
    UNION ALL SELECT level_id, 0, 0, 1, 0, 0 FROM comments
    UNION ALL SELECT level_id, 0, 0, 0, 1, seconds FROM finishes) AS counted
GROUP BY level_id;
UPDATE users SET
    level_count = (SELECT COUNT(*) FROM levels l WHERE l.author_id = users.id AND l.pool = 0),
    follow_count = (SELECT COUNT(*) FROM follows f WHERE f.follower_id = users.id),
    fan_count = (SELECT COUNT(*) FROM follows f WHERE f.followee_id = users.id),
    like_count = (SELECT COUNT(*) FROM likes k JOIN levels l ON l.id = k.level_id WHERE l.author_id = users.id);
)"},
        // A player's likes by level: the lists read the viewer's likes among their levels on every
        // request, as one range of this index.
        {3,
         R"(
CREATE INDEX likes_user_level ON likes(user_id, level_id);
)"},
    };
    return all;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string triggerScript(const Trigger& t, DbDialect dialect) {
    std::string when = *t.when ? std::string(t.when) : std::string();
    if (dialect == DbDialect::kSqlite)
        return std::string("CREATE TRIGGER ") + t.name + " " + t.event + " FOR EACH ROW" +
               (when.empty() ? "" : " WHEN " + when) + " BEGIN " + t.body + " END;\n";
    std::string function = std::string(t.name) + "_count";
    return "CREATE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + t.body +
           " RETURN NULL; END $$;\nCREATE TRIGGER " + t.name + " " + t.event + " FOR EACH ROW" +
           (when.empty() ? "" : " WHEN (" + when + ")") + " EXECUTE FUNCTION " + function + "();\n";
}

std::string scriptFor(const Step& step, DbDialect dialect) {
    std::string sql = step.schema;
    for (const Trigger& t : step.triggers)
        sql += triggerScript(t, dialect);
    sql += step.fill;
    if (dialect == DbDialect::kSqlite) {
        replaceAll(sql, "SERIAL_KEY", "INTEGER PRIMARY KEY AUTOINCREMENT");
        replaceAll(sql, "BIGINT", "INTEGER");
        for (const auto& [table, first] : step.firstIds)
            sql += "INSERT INTO sqlite_sequence(name, seq) VALUES('" + std::string(table) + "', " +
                   std::to_string(first - 1) + ");\n";
    } else {
        replaceAll(sql, "SERIAL_KEY", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        for (const auto& [table, first] : step.firstIds)
            sql += "ALTER TABLE " + std::string(table) + " ALTER COLUMN id RESTART WITH " +
                   std::to_string(first) + ";\n";
    }
    return sql;
}

} // namespace

int Migrations::latestVersion() {
    return steps().back().version;
}

bool Migrations::apply(Database& db, std::string& error, int upTo) {
    try {
        for (const Step& step : steps()) {
            if (upTo > 0 && step.version > upTo)
                break;
            db.transaction([&](DbConnection& c) {
                if (c.dialect() == DbDialect::kPostgres) {
                    // Server processes started together migrate one after the other.
                    c.executeScript("SELECT pg_advisory_xact_lock(727100)");
                }
                c.executeScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
                int64_t current = c.queryInt("SELECT MAX(version) FROM schema_version", {}, 0);
                if (current > latestVersion())
                    throw DbError("the database has schema version " + std::to_string(current) +
                                  ", newer than this server's " + std::to_string(latestVersion()));
                if (current >= step.version)
                    return;
                c.executeScript(scriptFor(step, c.dialect()));
                c.query("INSERT INTO schema_version(version) VALUES(?)", {int64_t(step.version)});
            });
        }
    } catch (const DbError& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace server
