/*
 * Turns database rows of users and levels into JSON, either as json values or directly as text.
 * Columns are read by number, so a change to a select list must be carried into the code that
 * reads its rows. The list methods first gather the ids they need, load those users in batches
 * into the users_ map, and then build the records, which find their authors there. The text form
 * writes its keys alphabetically because nlohmann::json sorts object keys, so a member added to
 * one form has to be added to the other in sorted position.
 */
#include "server/RecordWriter.h"

#include "server/JsonText.h"

#include <algorithm>

namespace server {

using json = nlohmann::json;

// The columns are 0 id, 1 name, 2 share code, 3 sort, 4 author, 5 data, 6 likes, 7 comments and 8
// the viewer's like count. Without the picture, column 5 is still selected as '' so that 6 to 8 do
// not shift. A level with no level_stats row survives the LEFT JOIN and counts as 0. The trailing
// space lets a WHERE clause follow directly.
std::string RecordWriter::levelSelect(bool withData) {
    return std::string("SELECT l.id, l.name, l.share_code, l.sort, l.author_id, ") +
           (withData ? "l.data" : "''") +
           ", COALESCE(s.likes, 0), COALESCE(s.comments, 0),"
           " (SELECT COUNT(*) FROM likes k WHERE k.level_id = l.id AND k.user_id = ?)"
           " FROM levels l LEFT JOIN level_stats s ON s.level_id = l.id ";
}

namespace {

// Stops before the comparison so that the caller completes it: "= ?" for one user, an IN list for
// a batch.
const char* const kUserSelect =
    "SELECT u.id, u.name, u.avatar, u.decor, u.country,"
    " u.level_count, u.follow_count, u.fan_count, u.like_count FROM users u WHERE u.id ";

json userRecord(const DbRow& row) {
    return {{"id", row.getInt(0)},           {"name", row.getText(1)},
            {"avatar", row.getText(2)},      {"decor", row.getText(3)},
            {"country", row.getText(4)},     {"created_count", row.getInt(5)},
            {"follow_count", row.getInt(6)}, {"fans_count", row.getInt(7)},
            {"like_count", row.getInt(8)}};
}


// Each member ends in a comma, and whoever closes the object overwrites the last one with '}'. The
// key is written unescaped, so it must be a plain literal; the text is passed to
// appendJsonString().
void appendMember(std::string& out, const char* key, const std::string& text) {
    out += '"';
    out += key;
    out += "\":";
    appendJsonString(out, text);
    out += ',';
}

void appendMember(std::string& out, const char* key, int64_t value) {
    out += '"';
    out += key;
    out += "\":";
    out += std::to_string(value);
    out += ',';
}

// The text of userRecord(row), members in the same (sorted) order.
std::string userText(const DbRow& row) {
    std::string out = "{";
    appendMember(out, "avatar", row.getText(2));
    appendMember(out, "country", row.getText(4));
    appendMember(out, "created_count", row.getInt(5));
    appendMember(out, "decor", row.getText(3));
    appendMember(out, "fans_count", row.getInt(7));
    appendMember(out, "follow_count", row.getInt(6));
    appendMember(out, "id", row.getInt(0));
    appendMember(out, "like_count", row.getInt(8));
    appendMember(out, "name", row.getText(1));
    out.back() = '}';
    return out;
}

// " IN (?,?,...)" for `count` values.
std::string inList(size_t count) {
    std::string sql = "IN (";
    for (size_t i = 0; i < count; ++i)
        sql += i ? ",?" : "?";
    return sql + ")";
}

} // namespace

// A missing user is stored too, as an entry without a row, so asking again costs no query. Entries
// are not erased and std::map insertions leave references intact, so the returned reference
// survives later lookups.
RecordWriter::UserEntry& RecordWriter::userEntry(int64_t userId) {
    auto found = users_.find(userId);
    if (found != users_.end())
        return found->second;
    UserEntry& entry = users_[userId];
    entry.row = db_.queryOne(std::string(kUserSelect) + "= ?", {userId});
    return entry;
}

// Returns a copy of the stored value, which the caller may move from without emptying the entry;
// it is null when there is no such user.
json RecordWriter::user(int64_t userId) {
    UserEntry& entry = userEntry(userId);
    if (!entry.row)
        return json();
    if (entry.value.is_null())
        entry.value = userRecord(*entry.row);
    return entry.value;
}

const std::string& RecordWriter::userText(int64_t userId) {
    UserEntry& entry = userEntry(userId);
    // A built text has at least its braces, so an empty one means it has not been built yet. The
    // qualified name is needed because this method hides the free function of the same name.
    if (entry.row && entry.text.empty())
        entry.text = server::userText(*entry.row);
    return entry.text;
}

void RecordWriter::prefetchUsers(const std::vector<int64_t>& ids) {
    // One query for every author not looked up yet, instead of one per record.
    constexpr size_t kBatch = 100;
    std::vector<int64_t> wanted;
    for (int64_t id : ids)
        if (!users_.count(id) && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            wanted.push_back(id);
    // Batches bound the number of placeholders in one statement: 250 ids make queries of 100, 100
    // and 50.
    for (size_t start = 0; start < wanted.size(); start += kBatch) {
        size_t end = std::min(wanted.size(), start + kBatch);
        DbParams params(wanted.begin() + long(start), wanted.begin() + long(end));
        for (size_t i = start; i < end; ++i)
            users_[wanted[i]]; // none unless the query finds it
        // Kept as rows: each is written as a value or as text only when a record asks for it.
        for (DbRow& row : db_.query(std::string(kUserSelect) + inList(end - start), params))
            users_[row.getInt(0)].row = std::move(row);
    }
}

DbRows RecordWriter::queryLevelsById(const std::vector<int64_t>& ids) {
    DbRows rows;
    // Without this check the condition would become "IN ()", which standard SQL does not accept.
    if (ids.empty())
        return rows;
    DbParams params(ids.begin(), ids.end());
    DbRows found = queryLevels("WHERE l.id " + inList(ids.size()), std::move(params));
    // SQL promises no row order for IN, so the rows are indexed by id and then picked in the order
    // asked for. For ids 7, 3, 7 with level 3 absent, the result is row 7 twice, which is why rows
    // are copied out and not moved.
    std::map<int64_t, size_t> at;
    for (size_t i = 0; i < found.size(); ++i)
        at[found[i].getInt(0)] = i;
    for (int64_t id : ids) {
        auto it = at.find(id);
        if (it != at.end())
            rows.push_back(found[it->second]);
    }
    return rows;
}

// A shownId of 0 means the row's own id. withData needs a row that was queried with the picture,
// since column 5 is '' otherwise.
json RecordWriter::level(const DbRow& row, bool withData, int64_t shownId) {
    json record = {{"id", shownId ? shownId : row.getInt(0)},
                   {"name", row.getText(1)},
                   {"shareCode", row.getText(2)},
                   {"sort", row.getInt(3)},
                   {"likes", row.getInt(6)},
                   {"comments", row.getInt(7)},
                   {"liked", row.getInt(8) > 0}};
    // When the author is not found, the record simply has no "user" member.
    json author = user(row.getInt(4));
    if (!author.is_null())
        record["user"] = std::move(author);
    if (withData)
        record["data"] = json::parse(row.getText(5), nullptr, false);
    return record;
}

void RecordWriter::appendLevelHead(std::string& out, const DbRow& row, bool withData, int64_t shownId) {
    // The members of level(), in the same (sorted) order, up to the value of "liked".
    out += '{';
    appendMember(out, "comments", row.getInt(7));
    if (withData) {
        // The stored picture is the server's own canonical JSON: copied in, not parsed and written again.
        std::string data = row.getText(5);
        out += "\"data\":";
        // An empty column would leave nothing after the colon, so null is written to keep the
        // object valid JSON.
        out += data.empty() ? std::string("null") : data;
        out += ',';
    }
    appendMember(out, "id", shownId ? shownId : row.getInt(0));
    out += "\"liked\":";
}

void RecordWriter::appendLevelTail(std::string& out, const DbRow& row) {
    // The members after "liked"; the text starts with the comma after its value.
    out += ',';
    appendMember(out, "likes", row.getInt(6));
    appendMember(out, "name", row.getText(1));
    appendMember(out, "shareCode", row.getText(2));
    appendMember(out, "sort", row.getInt(3));
    const std::string& author = userText(row.getInt(4));
    if (!author.empty()) {
        out += "\"user\":";
        out += author;
        out += ',';
    }
    // The last member written, "sort" or "user", left a comma, which becomes the closing brace.
    out.back() = '}';
}

void RecordWriter::appendLevel(std::string& out, const DbRow& row, bool withData, int64_t shownId) {
    appendLevelHead(out, row, withData, shownId);
    out += row.getInt(8) > 0 ? "true" : "false";
    appendLevelTail(out, row);
}

// Head, then "true" or "false", then tail give the same text as appendLevel(). likeKey is the
// row's own id even when shownId replaces it in the text: a level stored as 812 but shown as 5 has
// its likes under 812.
RecordCache::Record RecordWriter::levelParts(const DbRow& row, bool withData, int64_t shownId) {
    RecordCache::Record record;
    record.likeKey = row.getInt(0);
    appendLevelHead(record.head, row, withData, shownId);
    appendLevelTail(record.tail, row);
    return record;
}

std::unordered_set<int64_t> RecordWriter::likedAmong(const std::vector<int64_t>& levelIds) {
    std::unordered_set<int64_t> liked;
    // An empty list must leave here, because minmax_element would return end iterators that are
    // dereferenced below.
    if (viewerId_ == 0 || levelIds.empty())
        return liked;
    // One range of the viewer's likes by level (an index of its own) holds all of them: the lists hold
    // levels of a narrow id range (the newest ones), and one level is a range of one.
    auto [low, high] = std::minmax_element(levelIds.begin(), levelIds.end());
    // The range also returns likes for ids in its gaps: for levels 90, 95 and 97, a like on 93
    // comes back and is dropped by this set.
    std::unordered_set<int64_t> wanted(levelIds.begin(), levelIds.end());
    for (const DbRow& row : db_.query("SELECT level_id FROM likes WHERE user_id = ? AND level_id BETWEEN ? AND ?",
                                      {viewerId_, *low, *high})) {
        int64_t id = row.getInt(0);
        if (wanted.count(id))
            liked.insert(id);
    }
    return liked;
}

std::string RecordWriter::levelText(const DbRow& row, int64_t shownId) {
    std::string out;
    appendLevel(out, row, true, shownId);
    return out;
}

std::string RecordWriter::levelsText(const DbRows& rows) {
    std::vector<int64_t> authors;
    authors.reserve(rows.size());
    for (const DbRow& row : rows)
        authors.push_back(row.getInt(4));
    prefetchUsers(authors);
    std::string out = "[";
    // 400 bytes a record is only a starting capacity; longer records make the string grow.
    out.reserve(rows.size() * 400);
    for (const DbRow& row : rows) {
        appendLevel(out, row, false, 0);
        out += ',';
    }
    // With no rows the opening bracket is all there is and has to stay, giving "[]".
    if (out.size() > 1)
        out.pop_back();
    return out + "]";
}

json RecordWriter::levels(const DbRows& rows) {
    std::vector<int64_t> authors;
    authors.reserve(rows.size());
    for (const DbRow& row : rows)
        authors.push_back(row.getInt(4));
    prefetchUsers(authors);
    json list = json::array();
    for (const DbRow& row : rows)
        list.push_back(level(row));
    return list;
}

json RecordWriter::users(const DbRows& rows) {
    std::vector<int64_t> ids;
    ids.reserve(rows.size());
    for (const DbRow& row : rows)
        ids.push_back(row.getInt(0));
    prefetchUsers(ids);
    json list = json::array();
    // Ids without a user are dropped, while the order and any repeats of the rows are kept.
    for (const DbRow& row : rows) {
        json u = user(row.getInt(0));
        if (!u.is_null())
            list.push_back(std::move(u));
    }
    return {{"users", std::move(list)}};
}

DbRows RecordWriter::queryLevels(const std::string& where, DbParams params, bool withData) {
    DbParams all;
    all.reserve(params.size() + 1);
    // Values are bound by position and the select list's placeholder comes before those in
    // `where`: viewer 9 with params 4 and 20 binds 9, 4, 20.
    all.emplace_back(viewerId_);
    for (DbValue& p : params)
        all.push_back(std::move(p));
    return db_.query(levelSelect(withData) + where, all);
}

} // namespace server
