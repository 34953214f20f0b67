#include "server/RecordWriter.h"

#include <algorithm>

namespace server {

using json = nlohmann::json;

const char* const RecordWriter::kLevelSelect =
    "SELECT l.id, l.name, l.share_code, l.sort, l.author_id, l.data,"
    " COALESCE(s.likes, 0), COALESCE(s.comments, 0),"
    " (SELECT COUNT(*) FROM likes k WHERE k.level_id = l.id AND k.user_id = ?)"
    " FROM levels l LEFT JOIN level_stats s ON s.level_id = l.id ";

namespace {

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

// " IN (?,?,...)" for `count` values.
std::string inList(size_t count) {
    std::string sql = "IN (";
    for (size_t i = 0; i < count; ++i)
        sql += i ? ",?" : "?";
    return sql + ")";
}

} // namespace

json RecordWriter::user(int64_t userId) {
    auto found = users_.find(userId);
    if (found != users_.end())
        return found->second;
    auto row = db_.queryOne(std::string(kUserSelect) + "= ?", {userId});
    json value = row ? userRecord(*row) : json();
    users_[userId] = value;
    return value;
}

void RecordWriter::prefetchUsers(const std::vector<int64_t>& ids) {
    // One query for every author not looked up yet, instead of one per record.
    constexpr size_t kBatch = 100;
    std::vector<int64_t> wanted;
    for (int64_t id : ids)
        if (!users_.count(id) && std::find(wanted.begin(), wanted.end(), id) == wanted.end())
            wanted.push_back(id);
    for (size_t start = 0; start < wanted.size(); start += kBatch) {
        size_t end = std::min(wanted.size(), start + kBatch);
        DbParams params(wanted.begin() + long(start), wanted.begin() + long(end));
        for (size_t i = start; i < end; ++i)
            users_[wanted[i]] = json(); // none unless the query finds it
        for (const DbRow& row : db_.query(std::string(kUserSelect) + inList(end - start), params))
            users_[row.getInt(0)] = userRecord(row);
    }
}

DbRows RecordWriter::queryLevelsById(const std::vector<int64_t>& ids) {
    DbRows rows;
    if (ids.empty())
        return rows;
    DbParams params(ids.begin(), ids.end());
    DbRows found = queryLevels("WHERE l.id " + inList(ids.size()), std::move(params));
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

json RecordWriter::level(const DbRow& row, bool withData, int64_t shownId) {
    json record = {{"id", shownId ? shownId : row.getInt(0)},
                   {"name", row.getText(1)},
                   {"shareCode", row.getText(2)},
                   {"sort", row.getInt(3)},
                   {"likes", row.getInt(6)},
                   {"comments", row.getInt(7)},
                   {"liked", row.getInt(8) > 0}};
    json author = user(row.getInt(4));
    if (!author.is_null())
        record["user"] = std::move(author);
    if (withData)
        record["data"] = json::parse(row.getText(5), nullptr, false);
    return record;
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
    for (const DbRow& row : rows) {
        json u = user(row.getInt(0));
        if (!u.is_null())
            list.push_back(std::move(u));
    }
    return {{"users", std::move(list)}};
}

DbRows RecordWriter::queryLevels(const std::string& where, DbParams params) {
    DbParams all;
    all.reserve(params.size() + 1);
    all.emplace_back(viewerId_);
    for (DbValue& p : params)
        all.push_back(std::move(p));
    return db_.query(std::string(kLevelSelect) + where, all);
}

} // namespace server
