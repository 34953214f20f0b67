/*
 * Checks the daily months from their cache files alone, with no server. The tests write an archive
 * file and one list per month, set the clock, and let PackStore read them on first use; a file
 * changed later is seen only after PackStore::unload() or a month's reload(). From these lists
 * come the level of a day, today's level, locks, progress and rewards. Month lists run newest
 * first, and much of what is checked here rests on that order.
 */
#include "game/library/PackStore.h"

#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "tests/support/GameStorageFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <vector>

using namespace game;

namespace {

// The stores are dropped after the base SetUp and again before the base TearDown, so a test begins
// with nothing in memory and leaves nothing read from its own files behind.
class PackStoreTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        PackStore::unload();
        LevelManager::unload();
    }
    void TearDown() override {
        PackStore::unload();
        LevelManager::unload();
        GameStorageFixture::TearDown();
    }
    // A failed ASSERT returns from this helper only, not from the test that called it, and it
    // compiles only in a function that returns void.
    void writeFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    // Noon keeps the moment well clear of both ends of the local day.
    static void setDay(int year, int month, int day) {
        eng::Clock::setNow(double(localTime(year, month, day, 12)));
    }

    // A month's list reply of `count` levels, newest first: day d is id base + d.
    static std::string monthReply(int base, int count) {
        std::string text = R"({"levels": [)";
        // Counting down puts the latest day first, and day 1 is the one without a comma after it.
        // monthReply(280200, 29) starts with id 280229 and ends with 280201, so the day can be
        // read off the id.
        for (int day = count; day >= 1; --day)
            text += "{\"id\": " + std::to_string(base + day) + (day > 1 ? "}, " : "}");
        return text + "]}";
    }
    // 30 seconds is a valid finish, and false keeps the time on the device.
    static void finish(LevelData* level) { StateManager::getInstance().setFinished(level, 30.f, false); }
    // Lets the background saves land.
    static void drainSaves() { eng::AsyncTaskPool::getInstance().waitUntilIdle(); }

    eng::AutoreleasePool pool_;
};

// Sets the local time zone for one test (POSIX form, so no zone database is needed).
class LocalZone {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive that call. tzset then makes the C library take up the new zone.
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // A variable that was not set before is removed again, which differs from leaving it set to
    // empty text.
    ~LocalZone() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Without a value when TZ was not set at all.
    std::optional<std::string> previous_;
};

// Unix seconds of a UTC date and time.
int64_t utcTime(int year, int month, int day, int hour) {
    // tm counts years from 1900 and months from 0, so February 2028 goes in as 128 and 1. timegm
    // reads the fields as UTC whatever TZ says, which keeps the cases independent of the zone
    // under test.
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_hour = hour;
    return int64_t(timegm(&date));
}

TEST_F(PackStoreTest, TheArchiveComesFromItsCacheFile) {
    writeFile("dailya.json",
              R"({"archives": [{"month": "2026-01", "count": 5}, {"month": "2019-03", "count": 31},
        {"month": "March", "count": 2}]})");
    const auto& packs = PackStore::shared().getPacks(PuzzlePack::kDaily);
    // An entry whose month cannot be read is kept, with year and id 0, so the positions in the
    // list still match the file.
    ASSERT_EQ(packs.size(), 3u);
    // The low 24 bits, 0x0314AF, are 201903 in decimal, the year and month of this entry written
    // together. The high byte makes the number negative as an int32_t, hence the cast.
    EXPECT_EQ(packs[1]->id, int32_t(0xFF0314AF));
    EXPECT_EQ(packs[1]->getCacheFile(), "2019-03");
    EXPECT_EQ(packs[1]->getDownloadUrl(), "levels/daily/2019-03");
    EXPECT_EQ(packs[1]->getCatalogName(), "2019");
    EXPECT_EQ(packs[1]->getName(), "MARCH");
    EXPECT_EQ(packs[1]->getDesc(), "31 PUZZLES COLLECTED");
    EXPECT_EQ(packs[1]->getType(), LevelDataSourceType::Daily);
    EXPECT_EQ(packs[2]->year, 0); // a month that does not read
    EXPECT_EQ(packs[2]->id, 0);
    EXPECT_TRUE(PackStore::shared().getPacks(PuzzlePack::kSpecial).empty());

    writeFile("dailya.json", "{]");
    // The store keeps the list it has read, so without the unload the damaged file would not be
    // looked at. Text that does not parse gives an empty list.
    PackStore::unload();
    EXPECT_TRUE(PackStore::shared().getPacks(PuzzlePack::kDaily).empty());
}

// With the latest day first, day d of a list of n levels is entry n - d: of these five, day 5 is
// entry 0 and day 1 is entry 4. On 6 January the list is one short, so there is no level for today
// and the month asks for a refresh. In February the first month of the archive is no longer the
// current one, which gives the same two results by another way.
TEST_F(PackStoreTest, TodaysLevelIsTheDaysEntryOfTheCurrentMonth) {
    writeFile("dailya.json", R"({"archives": [{"month": "2026-01", "count": 5}]})");
    // Newest first: day 5 at the top.
    writeFile("2026-01", R"({"levels": [{"id": 100505}, {"id": 100504}, {"id": 100503}, {"id": 100502},
        {"id": 100501}]})");
    struct Case {
        int month, day;
        int todayId; // 0: none
        bool refresh;
    };
    const Case cases[] = {
        {1, 1, 100501, false},
        {1, 5, 100505, false},
        {1, 6, 0, true},
        {2, 1, 0, true}, // the archive still starts with January
    };
    for (const Case& c : cases) {
        setDay(2026, c.month, c.day);
        LevelData* today = LevelManager::getInstance().getToday();
        EXPECT_EQ(today ? today->id : 0, c.todayId) << c.month << "-" << c.day;
        EXPECT_EQ(PackStore::shared().getPacks(1)[0]->shouldRefresh(), c.refresh) << c.month << "-" << c.day;
        EXPECT_EQ(PackStore::shared().getCurrentMonth() != nullptr, c.month == 1);
    }
    DailyPack* january = PackStore::shared().getPacks(1)[0].get();
    EXPECT_EQ(january->getLevelAtDay(0), nullptr);
    EXPECT_EQ(january->getLevelAtDay(5)->id, 100505);
    // A level handed out by a month points back to that month as its source.
    EXPECT_EQ(january->getLevelAtDay(5)->source, january);
}

// Two things are held apart here: the day a level has within its own month, which needs no clock,
// and today's level, which follows the local date and considers just the newest month of the
// archive.
TEST_F(PackStoreTest, DaysOfLevelsAndTodayFollowTheLocalDateAcrossMonthEndsAndLeapDays) {
    writeFile("dailya.json", R"({"archives": [{"month": "2028-03", "count": 1}, {"month": "2028-02", "count": 29},
        {"month": "2027-02", "count": 28}]})");
    writeFile("2028-03", monthReply(280300, 1));
    writeFile("2028-02", monthReply(280200, 29));
    writeFile("2027-02", monthReply(270200, 28));
    const auto& packs = PackStore::shared().getPacks(PuzzlePack::kDaily);
    ASSERT_EQ(packs.size(), 3u);
    DailyPack* march = packs[0].get();
    DailyPack* leapFebruary = packs[1].get();
    ASSERT_NE(march->getLevelAtDay(1), nullptr); // read from the cache on first use
    ASSERT_NE(leapFebruary->getLevelAtDay(1), nullptr);

    // The first entry is the latest day; a level of another list has no day.
    EXPECT_EQ(leapFebruary->getDayOfLevel(leapFebruary->getLevels().front().get()), 29);
    EXPECT_EQ(leapFebruary->getDayOfLevel(leapFebruary->getLevels().back().get()), 1);
    EXPECT_EQ(leapFebruary->getDayOfLevel(march->getLevels().front().get()), -1);
    EXPECT_EQ(leapFebruary->getDayOfLevel(nullptr), -1);
    // Goes from day to level and back, so an error of one in either direction would show: day 29
    // is entry 0 and day 1 is entry 28.
    for (int day = 1; day <= 29; ++day)
        EXPECT_EQ(leapFebruary->getDayOfLevel(leapFebruary->getLevelAtDay(day)), day);
    EXPECT_EQ(leapFebruary->getLevelAtDay(30), nullptr);

    struct Case {
        // The sign in a POSIX zone is reversed: "UTC-10" is ten hours ahead of UTC, so 23:00 UTC
        // on 29 February is 09:00 on 1 March there. "UTC+10" is ten hours behind, so 09:00 UTC on
        // 1 March is still 23:00 on 29 February, and 10:00 UTC is its midnight.
        const char* zone;
        int64_t now;
        int todayId; // 0: none
        bool currentMonth; // the archive's newest month is the local one
    };
    const Case cases[] = {
        // 29 February 2028 is a day of the leap month, but March leads the archive: no current month.
        {"UTC0", utcTime(2028, 2, 29, 12), 0, false},
        {"UTC0", utcTime(2028, 3, 1, 0), 280301, true},
        {"UTC0", utcTime(2028, 3, 2, 0), 0, true}, // day 2 is not published yet
        // 23:30 UTC on the last of February is already 1 March east of Greenwich, still February west.
        {"UTC-10", utcTime(2028, 2, 29, 23), 280301, true},
        {"UTC+10", utcTime(2028, 3, 1, 9), 0, false},
        {"UTC+10", utcTime(2028, 3, 1, 10), 280301, true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the old zone is back before the next case, and ahead of
        // the calls below, which work out the local date.
        LocalZone zone(c.zone);
        eng::Clock::setNow(double(c.now));
        LevelData* today = LevelManager::getInstance().getToday();
        EXPECT_EQ(today ? today->id : 0, c.todayId) << c.zone << " " << c.now;
        EXPECT_EQ(PackStore::shared().getCurrentMonth() == march, c.currentMonth) << c.zone << " " << c.now;
        if (today) {
            EXPECT_TRUE(march->isToday(today));
            EXPECT_FALSE(today->isLocked()) << "today's puzzle is free";
            EXPECT_TRUE(leapFebruary->getLevelAtDay(29)->isLocked()) << "an earlier day waits for a video";
        }
    }
}

// isFinished() asks whether the listed levels are done; isAllDone() also needs the list to cover
// the month. The clock stands in May 2028, outside both months, so no level here is open merely
// for being today's.
TEST_F(PackStoreTest, APackCountsItsFinishedLevelsAndALeapFebruaryNeedsAll29) {
    writeFile("dailya.json", R"({"archives": [{"month": "2028-02", "count": 29}, {"month": "2027-02", "count": 28}]})");
    writeFile("2028-02", monthReply(280200, 29));
    writeFile("2027-02", monthReply(270200, 28));
    setDay(2028, 5, 10);
    DailyPack* leap = PackStore::shared().getPacks(PuzzlePack::kDaily)[0].get();
    DailyPack* common = PackStore::shared().getPacks(PuzzlePack::kDaily)[1].get();

    EXPECT_EQ(leap->getProgress(), 0);
    EXPECT_EQ(leap->getFirst(), leap->getLevels().front().get());
    finish(leap->getLevelAtDay(29)); // the first entry
    EXPECT_EQ(leap->getFinishCount(), 1);
    // getFirst() gives the first unfinished level in list order, which after day 29 is day 28.
    EXPECT_EQ(leap->getFirst(), leap->getLevels()[1].get());
    EXPECT_FALSE(leap->getLevelAtDay(29)->isLocked()) << "a finished day stays open";

    // These 28 days complete February 2027. The leap month gets to 29 only because its day 29 was
    // finished above.
    for (int day = 1; day <= 28; ++day) {
        finish(leap->getLevelAtDay(day));
        finish(common->getLevelAtDay(day));
    }
    EXPECT_TRUE(common->isAllDone());
    EXPECT_TRUE(common->isFinished());
    EXPECT_EQ(leap->getFinishCount(), 29);
    EXPECT_TRUE(leap->isAllDone());
    EXPECT_EQ(leap->getProgress(), 100);
    EXPECT_EQ(leap->getFirst(), leap->getLevels().front().get()) << "all finished: the first level";

    // With 28 of 29 days finished the leap month is not done, though its progress rounds down to 96.
    writeFile("2028-02", monthReply(290200, 29));
    // The new list has ids from 290201 on, none of them finished, so the count starts again from
    // 0. 28 of 29 is 96.55 percent, shown as 96.
    leap->reload();
    for (int day = 1; day <= 28; ++day)
        finish(leap->getLevelAtDay(day));
    EXPECT_EQ(leap->getProgress(), 96);
    EXPECT_FALSE(leap->isAllDone());
    EXPECT_FALSE(leap->isFinished());

    // A month whose list holds fewer levels than it has days is not done, however many are finished.
    writeFile("2027-02", monthReply(270200, 27));
    // The 27 listed ids were finished above, so every listed level is done, yet February 2027 has
    // 28 days.
    common->reload();
    EXPECT_TRUE(common->isFinished());
    EXPECT_FALSE(common->isAllDone());
}

TEST_F(PackStoreTest, AnEmptyOrDamagedMonthHasNoLevelsAndNothingFinished) {
    writeFile("dailya.json", R"({"archives": [{"month": "2026-05", "count": 31}, {"month": "2026-04", "count": 30}]})");
    writeFile("2026-05", R"({"levels": 7})"); // the wrong shape
    // May is the current month, so getToday() is tested on a month that would have a level for
    // today if its list could be read; April covers the plain case of no file.
    setDay(2026, 5, 3);
    DailyPack* may = PackStore::shared().getPacks(PuzzlePack::kDaily)[0].get();
    DailyPack* april = PackStore::shared().getPacks(PuzzlePack::kDaily)[1].get(); // no cache at all
    // With no levels, 0 of 0 must not count as finished, and the progress must come out as 0
    // without a division by the empty count.
    for (DailyPack* month : {may, april}) {
        EXPECT_EQ(month->getCount(), 0);
        EXPECT_EQ(month->getLevelAtDay(1), nullptr);
        EXPECT_EQ(month->getToday(), nullptr);
        EXPECT_FALSE(month->isFinished());
        EXPECT_FALSE(month->isAllDone());
        EXPECT_EQ(month->getProgress(), 0);
        EXPECT_EQ(month->getFirst(), nullptr);
        EXPECT_TRUE(month->shouldRefresh());
    }
}

TEST_F(PackStoreTest, AMonthsRewardIsCollectedOnceAndKeptInTheStatusFile) {
    writeFile("dailya.json", R"({"archives": [{"month": "2026-05", "count": 31}, {"month": "March", "count": 2}]})");
    DailyPack* may = PackStore::shared().getPacks(PuzzlePack::kDaily)[0].get();
    DailyPack* unknown = PackStore::shared().getPacks(PuzzlePack::kDaily)[1].get();
    EXPECT_FALSE(may->isRewardCollected());
    may->setRewardCollected();
    may->setRewardCollected(); // nothing more the second time
    unknown->setRewardCollected(); // a month of no date is never marked
    EXPECT_TRUE(may->isRewardCollected());
    EXPECT_FALSE(unknown->isRewardCollected());
    // The status file is written in the background, so reading it before the saves are through
    // could find no file or an older one.
    drainSaves();

    // The status file keeps the unlock set it was given and the months rewarded, whatever the clock says.
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf(PackStore::kStatusFile));
    ASSERT_TRUE(bytes);
    const nlohmann::json status = nlohmann::json::from_msgpack(*bytes);
    // A single entry shows that the second call for May added nothing and that the month without a
    // date was left out.
    EXPECT_EQ(status["rewarded"], nlohmann::json::array({DailyPack::idOf(2026, 5)}));
    EXPECT_EQ(status["unlock"], nlohmann::json::array());

    PackStore::unload();
    eng::Clock::setNow(double(localTime(2020, 1, 1))); // a clock set back
    EXPECT_TRUE(PackStore::shared().getPacks(PuzzlePack::kDaily)[0]->isRewardCollected());

    // The unlock set survives a save unchanged.
    const nlohmann::json withUnlock = {{"unlock", {7, 9}}, {"rewarded", {DailyPack::idOf(2026, 4)}}};
    // The file is put in place behind the store's back, which is why the unload has to follow: a
    // store that had already read its status would save over it and lose both the unlock set and
    // April.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeBytes(pathOf(PackStore::kStatusFile),
                                                         nlohmann::json::to_msgpack(withUnlock)));
    PackStore::unload();
    PackStore::shared().getPacks(PuzzlePack::kDaily)[0]->setRewardCollected();
    drainSaves();
    bytes = eng::FileUtils::getInstance().readBytes(pathOf(PackStore::kStatusFile));
    ASSERT_TRUE(bytes);
    const nlohmann::json saved = nlohmann::json::from_msgpack(*bytes);
    EXPECT_EQ(saved["unlock"], nlohmann::json::array({7, 9}));
    EXPECT_EQ(saved["rewarded"], nlohmann::json::array({DailyPack::idOf(2026, 4), DailyPack::idOf(2026, 5)}));
}

// Whatever is wrong with the file, reading it must end in a usable set. Damage to the file as a
// whole gives an empty one, while a bad entry costs only itself and leaves the good one before it.
TEST_F(PackStoreTest, ADamagedStatusFileKeepsWhatWasReadAndMeansNothingElseWasCollected) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::set<int32_t> rewarded;
    };
    const int32_t may = DailyPack::idOf(2026, 5);
    const std::vector<uint8_t> good = nlohmann::json::to_msgpack({{"rewarded", {may}}});
    // 0xc1 is a byte that MessagePack leaves unused, so the first case fails at once. The
    // truncated one loses the last two bytes of the id, which is the end of the data, so its only
    // entry is incomplete. The list holds a good id, but not under the "rewarded" key.
    const Case cases[] = {
        {"not MessagePack", {0xc1, 0x00, 0x07}, {}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 2), {}},
        {"a list", nlohmann::json::to_msgpack(nlohmann::json::array({may})), {}},
        {"a bad entry after a good one", nlohmann::json::to_msgpack({{"rewarded", {nlohmann::json(may), "x"}}}), {may}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeBytes(pathOf(PackStore::kStatusFile), c.bytes));
        PackStore::unload();
        EXPECT_EQ(PackStore::shared().getRewarded(), c.rewarded) << c.name;
    }
}

} // namespace
