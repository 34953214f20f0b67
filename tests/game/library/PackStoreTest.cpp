#include "game/library/PackStore.h"

#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "tests/support/GameStorageFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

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
    void writeFile(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(name), text));
    }
    static void setDay(int year, int month, int day) {
        eng::Clock::setNow(double(localTime(year, month, day, 12)));
    }

    eng::AutoreleasePool pool_;
};

TEST_F(PackStoreTest, TheArchiveComesFromItsCacheFile) {
    writeFile("dailya.json",
              R"({"archives": [{"month": "2026-01", "count": 5}, {"month": "2019-03", "count": 31},
        {"month": "March", "count": 2}]})");
    const auto& packs = PackStore::shared().getPacks(PuzzlePack::kDaily);
    ASSERT_EQ(packs.size(), 3u);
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
    PackStore::unload();
    EXPECT_TRUE(PackStore::shared().getPacks(PuzzlePack::kDaily).empty());
}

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
    EXPECT_EQ(january->getLevelAtDay(5)->source, january);
}

} // namespace
