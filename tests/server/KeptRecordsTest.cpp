// The public lists, one level's record and the average time are kept for about a second: the viewer's
// own like is always read afresh, a write that changes which levels the lists hold (or what their records
// show) is seen at once, and counts catch up once what is kept expires. The harness's manual clock drives
// the lifetime.
#include "server/RecordCache.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

#include <functional>

namespace servertest {
namespace {

using json = nlohmann::json;
using server::RecordCache;

// Each test starts with one level by author_ and no likes. viewer_ is the player whose own view is
// checked, while other_ shows that it does not leak into someone else's.
class KeptRecordsTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        harness_ = std::make_unique<ApiHarness>(GetParam());
        SKIP_WITHOUT_BACKEND(harness_->error());
        author_ = h().registerPlayer("Ada");
        viewer_ = h().registerPlayer("Bo");
        other_ = h().registerPlayer("Cy");
        level_ = h().publish(author_, "Fox");
        // One step of this clock already outlasts a kept reply, so nothing kept during the set-up
        // can still be served when a test begins.
        h().advance(60);
    }

    ApiHarness& h() { return *harness_; }

    // The record of `id` in a list as `token`'s player sees it; null when the list leaves it out.
    json inList(const std::string& list, int64_t id, const std::string& token) {
        // An empty token asks as nobody.
        auto reply = h().get("levels/" + list, token);
        // A function that returns a value cannot use ASSERT, so a bad status is recorded as a
        // failure and the search goes on.
        EXPECT_EQ(reply.status, 200) << reply.text;
        for (const json& record : reply.body["levels"])
            if (record["id"] == id)
                return record;
        return nullptr;
    }
    // Reads every kept reply once, so that what follows is served from what was kept.
    void fill() {
        // Results are ignored, so this also works while the level is hidden from the lists; then
        // its absence is what gets kept.
        for (const char* list : {"recent", "hot"})
            inList(list, level_, viewer_.token);
        h().get("levels/" + std::to_string(level_), viewer_.token);
    }

    std::unique_ptr<ApiHarness> harness_;
    ApiHarness::Player author_, viewer_, other_;
    int64_t level_ = 0;
};

TEST_P(KeptRecordsTest, TheLikerSeesTheirLikeAtOnceAndCountsCatchUpAfterTheLifetime) {
    fill();
    // The level has to be in the list before the like, or the checks below would index into a null
    // record.
    ASSERT_FALSE(inList("hot", level_, viewer_.token).is_null());
    ASSERT_EQ(h().post("levels/" + std::to_string(level_) + "/like", json::object(), viewer_.token).status, 200);
    const std::string one = "levels/" + std::to_string(level_);
    for (const char* list : {"recent", "hot"}) {
        // The reply is put together from two sources: the record kept by fill, with its count of
        // 0, and the viewer's like, looked up for this request. The same kept record must
        // therefore give true for the viewer and false for the others.
        json mine = inList(list, level_, viewer_.token);
        EXPECT_EQ(mine["liked"], true) << list;
        EXPECT_EQ(mine["likes"], 0) << list << ": the count is the kept one";
        EXPECT_EQ(inList(list, level_, other_.token)["liked"], false) << list << ": another player's view";
        EXPECT_EQ(inList(list, level_, "")["liked"], false) << list << ": nobody's view";
    }
    json record = h().get(one, viewer_.token).body;
    EXPECT_EQ(record["liked"], true);
    EXPECT_TRUE(record.contains("data")) << "the kept record keeps its picture";
    EXPECT_EQ(h().get(one, other_.token).body["liked"], false);

    // The clock has not moved since fill, so the count of 0 was still within its lifetime. This
    // step ends that, and the next reads have to build the records again with the like counted.
    h().advance(1); // RecordCache::kLifetimeMs
    for (const char* list : {"recent", "hot"})
        EXPECT_EQ(inList(list, level_, other_.token)["likes"], 1) << list;
    EXPECT_EQ(h().get(one, other_.token).body["likes"], 1);

    // The reads just above kept new records while the like existed. The unlike must show in the
    // viewer's flag although those records have not expired.
    ASSERT_EQ(h().post(one + "/unlike", json::object(), viewer_.token).status, 200);
    EXPECT_EQ(inList("recent", level_, viewer_.token)["liked"], false) << "taken back at once too";
    EXPECT_EQ(h().get(one, viewer_.token).body["liked"], false);
}

TEST_P(KeptRecordsTest, TheAverageTimeCatchesUpAfterTheLifetime) {
    const std::string path = "levels/" + std::to_string(level_) + "/avgTime";
    // With no finishes the reply is an empty object without an average. This read is also what
    // puts that reply into the cache; without it the later read would have nothing old to return.
    EXPECT_EQ(h().get(path).body, json::object());
    // The reply to the finish works out the average itself and so already says 40, while the
    // separate avgTime path goes on giving the kept empty object until the clock moves.
    auto finish = h().post("levels/" + std::to_string(level_) + "/finished", {{"time", 40}}, viewer_.token);
    EXPECT_DOUBLE_EQ(finish.body["avg"].get<double>(), 40) << "the finishing player's reply is fresh";
    EXPECT_EQ(h().get(path).body, json::object()) << "kept";
    h().advance(1);
    EXPECT_DOUBLE_EQ(h().get(path).body["avg"].get<double>(), 40);
    EXPECT_EQ(h().get("levels/150000/avgTime").status, 404);
}

// Each write changes which levels the lists hold or what a record shows; the change must show in the
// very next read, without waiting for the kept replies to expire.
TEST_P(KeptRecordsTest, WritesThatChangeTheListsShowAtOnce) {
    // write makes the change and check reads it back. An ASSERT that fails inside a lambda leaves
    // just that lambda, so check still runs after a failed write.
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check;
    };
    const std::string one = "levels/" + std::to_string(level_);
    // Filled in by the first case's write and read by its check. Both capture it by reference, so
    // the check sees the id that did not exist when the table was built.
    int64_t published = 0;
    // The cases form one sequence on the same level: the reports hide it, ignoring them brings it
    // back, and the delete comes last because nothing can be read from the level afterwards.
    // Reordering them breaks the later checks.
    const std::vector<Case> cases = {
        {"a new level",
         [&] { published = h().publish(other_, "Owl"); },
         [&] {
             for (const char* list : {"recent", "hot"})
                 EXPECT_FALSE(inList(list, published, viewer_.token).is_null()) << list;
             EXPECT_EQ(inList("recent", published, viewer_.token)["name"], "Owl");
         }},
        {"an updated level",
         [&] {
             ASSERT_EQ(h().post(one, ApiHarness::sampleLevel("Lynx"), author_.token).status, 200);
         },
         [&] {
             EXPECT_EQ(inList("recent", level_, viewer_.token)["name"], "Lynx");
             EXPECT_EQ(h().get(one, viewer_.token).body["name"], "Lynx");
         }},
        {"the author's new name",
         [&] { ASSERT_EQ(h().post("user/update", {{"name", "Ada Two"}}, author_.token).status, 200); },
         [&] {
             // The author's name is embedded in the level records, so a write to a player must
             // also drop kept replies about levels.
             EXPECT_EQ(inList("hot", level_, viewer_.token)["user"]["name"], "Ada Two");
             EXPECT_EQ(h().get(one, viewer_.token).body["user"]["name"], "Ada Two");
         }},
        {"the administrator's order",
         [&] { ASSERT_EQ(h().admin("POST", "admin/level/" + std::to_string(level_) + "/order", {{"o", 7}}).status, 200); },
         [&] { EXPECT_EQ(inList("recent", level_, viewer_.token)["sort"], 7); }},
        {"three reports",
         [&] {
             // The reports come from three different players, the third registered just for this.
             for (const auto& p : {viewer_, other_, h().registerPlayer()})
                 ASSERT_EQ(h().post(one + "/report", json::object(), p.token).status, 200);
         },
         [&] {
             for (const char* list : {"recent", "hot"})
                 EXPECT_TRUE(inList(list, level_, viewer_.token).is_null()) << list << ": under review";
         }},
        {"the administrator's ignoring the reports",
         [&] {
             // Just before this write, fill has kept lists without the level, so the kept absence
             // has to be dropped as well.
             ASSERT_EQ(h().admin("POST", "admin/spams/" + std::to_string(level_) + "/ignore").status, 200);
         },
         [&] { EXPECT_FALSE(inList("recent", level_, viewer_.token).is_null()) << "back in the list"; }},
        {"a deleted level",
         [&] { ASSERT_EQ(h().call("DELETE", one, nullptr, author_.token).status, 200); },
         [&] {
             for (const char* list : {"recent", "hot"})
                 EXPECT_TRUE(inList(list, level_, viewer_.token).is_null()) << list;
             EXPECT_EQ(h().get(one, viewer_.token).status, 404);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filling again before every write matters: with nothing kept, the check would pass even
        // if the write dropped nothing. The clock stands still during the loop, so expiry cannot
        // hide a missed invalidation either.
        fill();
        c.write();
        c.check();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KeptRecordsTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

// The cache itself: what a request built from a snapshot older than a committed write is never served.
TEST(RecordCache, ServesOnlyFreshEntriesOfTheCurrentGeneration) {
    RecordCache cache;
    auto entry = std::make_shared<RecordCache::Entry>();
    entry->text = "kept";
    // A request notes the generation before it reads the database and hands it back with the
    // finished entry. If a write came in between, the numbers no longer match and the entry is
    // refused.
    const uint64_t before = cache.generation();
    cache.store("a", entry, before, 1000);
    ASSERT_NE(cache.find("a", 1000), nullptr);
    // An entry stored at 1000 is served from 1000 up to, but not including, 1000 + kLifetimeMs.
    EXPECT_NE(cache.find("a", 1000 + RecordCache::kLifetimeMs - 1), nullptr);
    EXPECT_EQ(cache.find("a", 1000 + RecordCache::kLifetimeMs), nullptr) << "expired";
    EXPECT_EQ(cache.find("a", 999), nullptr) << "a clock behind the entry";
    EXPECT_EQ(cache.find("b", 1000), nullptr);

    cache.invalidate();
    EXPECT_EQ(cache.find("a", 1000), nullptr) << "dropped by a write";
    // The same entry and time as before, but with the generation from before invalidate, as a slow
    // request would store it.
    cache.store("a", entry, before, 1000);
    EXPECT_EQ(cache.find("a", 1000), nullptr) << "built before the write: not kept";
    cache.store("a", entry, cache.generation(), 1000);
    EXPECT_NE(cache.find("a", 1000), nullptr);
}

TEST(RecordCache, StaysWithinItsBoundAndJoinsRecordsWithTheViewersLikes) {
    RecordCache cache;
    auto entry = std::make_shared<RecordCache::Entry>();
    // Stores one entry more than the bound, each a full lifetime after the one before, so that
    // when k1 is stored k0 has just expired.
    for (size_t i = 0; i <= RecordCache::kMaxEntries; ++i)
        cache.store("k" + std::to_string(i), entry, cache.generation(), int64_t(i) * RecordCache::kLifetimeMs);
    // Every earlier entry had expired by the last one's time: only the last ones stay.
    EXPECT_NE(cache.find("k" + std::to_string(RecordCache::kMaxEntries), int64_t(RecordCache::kMaxEntries) * RecordCache::kLifetimeMs), nullptr);
    // Asked at time 0, when it was stored, k0 would still be within its lifetime. Not finding it
    // shows that it was removed, not merely judged too old.
    EXPECT_EQ(cache.find("k0", 0), nullptr);

    // A record is a like key and the text before and after the liked value. The third has key 5
    // but id 9 in its text, which shows that the flag follows the key and not the id: liking 5
    // marks both.
    std::vector<RecordCache::Record> records = {{5, "{\"id\":5,\"liked\":", "}"}, {7, "{\"id\":7,\"liked\":", "}"},
                                                {5, "{\"id\":9,\"liked\":", "}"}};
    EXPECT_EQ(RecordCache::arrayText(records, {5}),
              "[{\"id\":5,\"liked\":true},{\"id\":7,\"liked\":false},{\"id\":9,\"liked\":true}]");
    EXPECT_EQ(RecordCache::arrayText({}, {}), "[]");
    // Key 5 occurs twice in the records and comes back once, so the likes are looked up without
    // repeats.
    EXPECT_EQ(RecordCache::likeKeys(records), (std::vector<int64_t>{5, 7}));
}

} // namespace
} // namespace servertest
