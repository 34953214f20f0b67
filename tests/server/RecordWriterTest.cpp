// The level and user records written straight to text (the lists, one level) must read back as the
// same JSON as the records built as values, whatever the stored names hold.
#include "server/RecordWriter.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using json = nlohmann::json;

// A value as a reply carries it: written as jsonReply writes it (bad UTF-8 replaced) and read back.
json asSent(const json& value) {
    return json::parse(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

class RecordWriterTest : public testing::TestWithParam<Backend> {};

TEST_P(RecordWriterTest, TextRecordsReadBackAsTheValueRecords) {
    ApiHarness h(GetParam());
    SKIP_WITHOUT_BACKEND(h.error());
    ApiHarness::Player author = h.registerPlayer("plain"), fan = h.registerPlayer();
    int64_t first = h.publish(author, "Fox");
    int64_t second = h.publish(author, "Owl");
    ASSERT_EQ(h.post("levels/" + std::to_string(first) + "/like", nullptr, fan.token).status, 200);
    ASSERT_EQ(h.post("levels/" + std::to_string(first) + "/comments", {{"content", "hi"}}, fan.token).status, 200);
    std::vector<std::string> awkward = {"say \"hi\" \\ back", "tab\there\nline", std::string("bell\x01", 5),
                                        "Füchse 🦊 狐", ""};
    if (GetParam() == Backend::kSqlite)
        awkward.push_back(std::string("bad \xff byte")); // PostgreSQL refuses such text itself
    for (const std::string& name : awkward) {
        h.db().transaction([&](server::DbConnection& c) {
            c.query("UPDATE levels SET name = ? WHERE id = ?", {name, second});
            c.query("UPDATE users SET name = ?, avatar = ? WHERE id = ?", {name, name, author.id});
        });
        h.db().transaction([&](server::DbConnection& c) {
            server::RecordWriter writer(c, fan.id);
            server::DbRows rows = writer.queryLevels("ORDER BY l.id", {}, true);
            ASSERT_EQ(rows.size(), 2u);
            json expected = json::array();
            for (const auto& row : rows)
                expected.push_back(writer.level(row, true));
            json list = json::parse(writer.levelsText(rows), nullptr, false);
            for (auto& record : expected)
                record.erase("data"); // lists carry no picture
            EXPECT_EQ(list, asSent(expected)) << name;

            json one = json::parse(writer.levelText(rows[1], 20260101), nullptr, false);
            json value = writer.level(rows[1], true, 20260101);
            EXPECT_EQ(one, asSent(value)) << name;
            EXPECT_TRUE(one["data"].is_object()) << name;
            EXPECT_EQ(json::parse(writer.userText(author.id)), asSent(writer.user(author.id))) << name;
        });
    }
    // The comment list, written as text too, with its commenter's record.
    const std::string said = "say \"hi\" \\ back\tFüchse 🦊";
    ASSERT_EQ(h.post("levels/" + std::to_string(second) + "/comments", {{"content", said}}, fan.token).status, 200);
    json comments = h.get("levels/" + std::to_string(second) + "/comments").body["comments"];
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]["content"], said);
    EXPECT_EQ(comments[0]["user"]["id"], fan.id);
    EXPECT_TRUE(comments[0]["created_at"].is_number_integer() && comments[0]["id"].is_number_integer());

    json reply = h.get("levels/" + std::to_string(first), fan.token).body;
    EXPECT_EQ(reply["likes"], 1);
    EXPECT_EQ(reply["comments"], 1);
    EXPECT_EQ(reply["liked"], true);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordWriterTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

} // namespace
} // namespace servertest
