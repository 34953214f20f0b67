#pragma once

#include "server/Database.h"
#include "server/RecordCache.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <unordered_set>
#include <string>
#include <vector>

namespace server {

// Builds the JSON records the game reads: user objects ({"id", "name", "avatar", "decor", "country",
// "created_count", "follow_count", "fans_count", "like_count"}) and level records ({"id", "name",
// "liked", "likes", "comments", "sort", "shareCode", "user", "data"?}) as one player (the viewer,
// 0 = nobody) sees them. Authors are looked up once per writer.
class RecordWriter {
public:
    // The level columns every level query selects first; its one "?" is the viewer's id, so
    // queries bind the viewer before their own arguments. The picture ("data", column 5) is read only
    // when asked for; lists leave it out.
    static std::string levelSelect(bool withData);

    RecordWriter(DbConnection& db, int64_t viewerId) : db_(db), viewerId_(viewerId) {}

    int64_t viewer() const { return viewerId_; }
    nlohmann::json user(int64_t userId);
    // A row of levelSelect(). `shownId` replaces the id (the daily puzzles); `withData` adds "data".
    nlohmann::json level(const DbRow& row, bool withData = false, int64_t shownId = 0);
    // The same records written straight to text, for the replies read most (the lists and one level):
    // the same members and values as level()/levels() and user() dumped, built without a JSON value.
    // levelText() includes "data": the stored picture (the server's own canonical JSON) copied in.
    std::string levelText(const DbRow& row, int64_t shownId = 0);
    std::string levelsText(const DbRows& rows);
    // levelText() (withData) or a list's record, split around the viewer's "liked" value, for keeping.
    RecordCache::Record levelParts(const DbRow& row, bool withData, int64_t shownId = 0);
    // The levels among `levelIds` the viewer likes, in one query (none for no viewer).
    std::unordered_set<int64_t> likedAmong(const std::vector<int64_t>& levelIds);
    // A user record's text, or empty when there is no such user.
    const std::string& userText(int64_t userId);
    nlohmann::json levels(const DbRows& rows);
    // {"users": [...]} from rows whose first column is a user id.
    nlohmann::json users(const DbRows& rows);

    // Runs levelSelect() + `where` with the viewer bound first.
    DbRows queryLevels(const std::string& where, DbParams params, bool withData = false);
    // The rows of these levels in one query, in the order of `ids` (missing ones left out).
    DbRows queryLevelsById(const std::vector<int64_t>& ids);
    // Looks up in one query the users not looked up yet, so that records of many authors cost no query
    // each.
    void prefetchUsers(const std::vector<int64_t>& ids);

private:
    void appendLevel(std::string& out, const DbRow& row, bool withData, int64_t shownId);
    void appendLevelHead(std::string& out, const DbRow& row, bool withData, int64_t shownId);
    void appendLevelTail(std::string& out, const DbRow& row);

    DbConnection& db_;
    int64_t viewerId_;
    struct UserEntry {
        std::optional<DbRow> row; // none: no such user
        nlohmann::json value;     // built from the row when first asked for
        std::string text;         // the same
    };
    UserEntry& userEntry(int64_t userId);

    std::map<int64_t, UserEntry> users_;
};

} // namespace server
