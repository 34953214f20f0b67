// The daily puzzles and seeding, on both databases.
#include "server/DailyCalendar.h"
#include "server/Seeder.h"
#include "tests/server/ApiHarness.h"
#include "tests/server/PostgresCluster.h"

#include <gtest/gtest.h>

namespace servertest {
namespace {

using json = nlohmann::json;
using server::CivilDate;
using server::DailyCalendar;

// The path starts from a source directory set at build time, so the tests find their fixtures
// whatever directory they are run from.
const std::string kSeedDir = std::string(TESSALY_SOURCE_DIR) + "/tests/server/fixtures/seed";

// daysFromCivil counts from 1 January 1970, so the product is midnight UTC and the added 43200
// seconds make it noon. For 28 February 2028 that is 21242 * 86400 + 43200 = 1835352000. Noon
// keeps the tests half a day away from a UTC date change.
int64_t utcNoon(int year, int month, int day) {
    return DailyCalendar::daysFromCivil({year, month, day}) * 86400 + 12 * 3600;
}

class DailyApiTest : public testing::TestWithParam<Backend> {
protected:
    // The server starts on 28 February 2028, a leap year.
    void SetUp() override {
        // The clock's start is passed in and later moved with setNow, so the expected counts do
        // not depend on the real date.
        harness_ = std::make_unique<ApiHarness>(GetParam(), utcNoon(2028, 2, 28));
        SKIP_WITHOUT_BACKEND(harness_->error());
    }
    ApiHarness& h() { return *harness_; }

    // A failed EXPECT here would not end the calling test, so the result is also returned and
    // callers wrap it in ASSERT_TRUE. The report is filled for the caller to inspect.
    bool seed(server::Seeder::Report& report) {
        std::string error;
        bool ok = server::Seeder::seed(h().db(), kSeedDir, h().now(), report, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    std::unique_ptr<ApiHarness> harness_;
};

TEST_P(DailyApiTest, SeedsTheOfficialGalleryAndDailyPoolOnce) {
    server::Seeder::Report report;
    ASSERT_TRUE(seed(report));
    EXPECT_EQ(report.gallery, 2);
    EXPECT_EQ(report.daily, 3);
    // A level that is left out is counted but does not make seeding fail: seed() has already
    // returned true here.
    EXPECT_EQ(report.skipped, 1) << "the level with two pieces";

    json recent = h().get("levels/recent").body["levels"];
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0]["name"], "Owl") << "the last file is the newest";
    EXPECT_EQ(recent[1]["name"], "Fox");
    EXPECT_EQ(recent[0]["user"]["id"], 8);
    // Five levels were stored, so a size of 5 here would mean that the three pool levels had
    // leaked into the list.
    EXPECT_EQ(h().get("levels/hot").body["levels"].size(), 2u) << "daily pool levels stay out of the lists";
    EXPECT_EQ(h().get("user/8/levels").body["levels"].size(), 2u);
    EXPECT_EQ(h().admin("GET", "admin/legacy").body["levels"].size(), 3u);

    // A second run over the same database still returns true and only flags what it found. If it
    // inserted again, the recent list would hold four levels.
    server::Seeder::Report again;
    ASSERT_TRUE(seed(again));
    EXPECT_TRUE(again.alreadySeeded);
    EXPECT_EQ(h().get("levels/recent").body["levels"].size(), 2u);
}

TEST_P(DailyApiTest, MonthListsAroundAMonthChangeAndALeapDay) {
    EXPECT_TRUE(h().get("levels/daily/archives").body["archives"].empty()) << "no pool, no months";
    server::Seeder::Report report;
    ASSERT_TRUE(seed(report));

    auto archives = [&] { return h().get("levels/daily/archives").body["archives"]; };
    // The current month counts its days so far, not its full length: 28 today, and 29 once the
    // clock moves on to the leap day.
    EXPECT_EQ(archives(), json::parse(R"([{"month": "2028-02", "count": 28}])"));

    h().setNow(utcNoon(2028, 2, 29));
    EXPECT_EQ(archives(), json::parse(R"([{"month": "2028-02", "count": 29}])"));
    json february = h().get("levels/daily/2028-02").body["levels"];
    ASSERT_EQ(february.size(), 29u);
    // With n = 29, day 29 is at index 0 and day 1 at index 28, so the list runs from the newest
    // day to the oldest.
    for (int day = 1; day <= 29; ++day) {
        // The game finds day d of n at position n - d.
        EXPECT_EQ(february[29 - day]["id"], DailyCalendar::dailyId({2028, 2, day})) << day;
    }
    EXPECT_EQ(h().get("levels/daily").body["levels"], february) << "levels/daily is the current month";

    // One second after midnight the new month has its first day and February is complete.
    h().setNow(DailyCalendar::daysFromCivil({2028, 3, 1}) * 86400 + 1);
    EXPECT_EQ(archives(),
              json::parse(R"([{"month": "2028-03", "count": 1}, {"month": "2028-02", "count": 29}])"));
    json march = h().get("levels/daily/2028-03").body["levels"];
    ASSERT_EQ(march.size(), 1u);
    EXPECT_EQ(march[0]["id"], DailyCalendar::dailyId({2028, 3, 1}));
    EXPECT_TRUE(h().get("levels/daily/2028-04").body["levels"].empty()) << "the future is not published";
    EXPECT_TRUE(h().get("levels/daily/2028-01").body["levels"].empty()) << "before the server's first month";
    // A real month with no puzzles out gives an empty list, but 13 is not a month at all and gives
    // 404.
    EXPECT_EQ(h().get("levels/daily/2028-13").status, 404);

    // A day's puzzle is a pure function of the date.
    EXPECT_EQ(h().get("levels/daily/2028-02").body["levels"][0]["name"], february[0]["name"]);
    EXPECT_NE(february[0]["name"], february[1]["name"]);
    // Index 0 is 29 February and index 3 is 26 February, three days apart and so the same level of
    // the pool of three. Neighbouring days must differ.
    EXPECT_EQ(february[0]["name"], february[3]["name"]) << "three pool levels repeat every three days";
}

TEST_P(DailyApiTest, ADaysPuzzleHasItsOwnFinishTimesButSharesLikesWithItsLevel) {
    server::Seeder::Report report;
    ASSERT_TRUE(seed(report));
    ApiHarness::Player p = h().registerPlayer();
    int64_t today = DailyCalendar::dailyId({2028, 2, 28});
    // Three days back is one full turn of the three-level pool, so both ids lead to the same level
    // while naming different days.
    int64_t threeDaysAgo = DailyCalendar::dailyId({2028, 2, 25});
    std::string path = "levels/" + std::to_string(today);

    auto record = h().get(path);
    ASSERT_EQ(record.status, 200);
    EXPECT_EQ(record.body["id"], today);
    EXPECT_TRUE(record.body["data"].contains("shapes"));
    EXPECT_EQ(h().get(path + "/data").body["name"], record.body["name"]);
    EXPECT_EQ(h().get("levels/" + std::to_string(DailyCalendar::dailyId({2028, 2, 29}))).status, 404)
        << "tomorrow's puzzle is not out yet";

    h().post(path + "/finished", {{"time", 30}}, p.token);
    EXPECT_DOUBLE_EQ(h().get(path + "/avgTime").body["avg"].get<double>(), 30);
    // A day nobody has finished has no "avg" key at all. Clients must test for the key and not for
    // a zero.
    EXPECT_FALSE(h().get("levels/" + std::to_string(threeDaysAgo) + "/avgTime").body.contains("avg"))
        << "same level, another day";

    h().post(path + "/like", nullptr, p.token);
    EXPECT_EQ(h().get("levels/" + std::to_string(threeDaysAgo)).body["likes"], 1);
    // Today is the 28th, so index 0 is today's puzzle. The token is passed because "liked"
    // describes the asking player.
    EXPECT_EQ(h().get("levels/daily/2028-02", p.token).body["levels"][0]["liked"], true);
}

#ifdef TESSALY_SERVER_SEED_DIR
// The content a new server starts with, as the level compiler made it from server/seed.
TEST_P(DailyApiTest, TheRealSeedFillsTheListsAndAMonthOfDailyPuzzles) {
    // The seed() helper is tied to the fixture directory, so this test calls the seeder itself.
    server::Seeder::Report report;
    std::string error;
    ASSERT_TRUE(server::Seeder::seed(h().db(), TESSALY_SERVER_SEED_DIR, h().now(), report, error)) << error;
    EXPECT_GE(report.gallery, 30);
    // The longest month has 31 days, so a pool of at least 31 levels can fill it without using one
    // twice.
    EXPECT_GE(report.daily, 31) << "a month without repeats";
    EXPECT_EQ(report.skipped, 0) << "every compiled level passes the upload rules";
    EXPECT_EQ(h().get("levels/hot").body["levels"].size(), static_cast<size_t>(report.gallery));
    EXPECT_EQ(h().get("levels/daily/2028-02").body["levels"].size(), 28u);
}
#endif

// Each TEST_P above runs once per backend, with the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, DailyApiTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const testing::TestParamInfo<Backend>& info) { return backendName(info.param); });

} // namespace
} // namespace servertest
