/*
 * Loads the archive of daily months from a loopback server and checks three places where it ends
 * up: the list given to the callback, the cache file, and the follow-up requests. The list held in
 * memory stays for as long as the PackStore lives, while the file takes each good reply, so a
 * newer archive shows only after an unload. Bad replies change neither. refresh() does one whole
 * round, including the wait for the server.
 */
#include "game/library/PackStore.h"

#include "game/library/LevelManager.h"
#include "tests/support/GameServerFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class PackStoreNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        PackStore::unload();
        LevelManager::unload();
        // December 2026 is the current month for these tests, which makes the first month of the
        // first archive the one whose levels are fetched.
        eng::Clock::setNow(double(localTime(2026, 12, 23, 12)));
    }
    void TearDown() override {
        finishRequests();
        PackStore::unload();
        LevelManager::unload();
        GameServerFixture::TearDown();
    }
    void reply(const std::string& path, int status, const std::string& body) {
        server.on("GET", path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    std::string cacheFile() const {
        return eng::FileUtils::getInstance().readText(pathOf(PackStore::kArchiveFile)).value_or("<missing>");
    }
    // Refreshes the archive and returns the months the callback received.
    std::vector<std::string> refresh() {
        std::vector<std::string> months;
        // An empty month list could mean an empty archive or a callback that did not run; this
        // flag tells the two apart.
        bool called = false;
        PackStore::shared().loadPacks(PuzzlePack::kDaily,
                                      [&](const std::vector<eng::RefPtr<DailyPack>>& packs) {
                                          called = true;
                                          for (const auto& pack : packs)
                                              months.push_back(pack->getCacheFile());
                                      });
        // The callback writes to locals by reference, so the requests must be over before this
        // function returns.
        finishRequests();
        EXPECT_TRUE(called);
        return months;
    }
    // The whole target has to match, query included; the method is not looked at.
    bool requested(const std::string& target) const {
        auto seen = server.requests();
        return std::any_of(seen.begin(), seen.end(),
                           [&](const RecordedRequest& r) { return r.target == target; });
    }

    eng::AutoreleasePool pool_;
};

} // namespace

TEST_F(PackStoreNetTest, AnEmptyArchiveTakesTheReplyAndTodaysPuzzleIsFetched) {
    const std::string archive =
        R"({"archives":[{"month":"2026-12","count":2},{"month":"2026-11","count":30}]})";
    reply("/api/levels/daily/archives", 200, archive);
    reply("/api/levels/daily/2026-12", 200, R"({"levels":[{"id":100023},{"id":100022}]})");

    EXPECT_EQ(refresh(), (std::vector<std::string>{"2026-12", "2026-11"}));
    EXPECT_EQ(cacheFile(), archive);
    EXPECT_TRUE(requested("/api/levels/daily/2026-12"));
    // No reply is set for this route, since the test asks only whether the picture was requested.
    EXPECT_TRUE(requested("/api/levels/100023/data")) << "the latest level's picture is loaded";
    EXPECT_FALSE(requested("/api/levels/100022/data"));
}

TEST_F(PackStoreNetTest, TheArchiveOfTheRunStaysWhileTheCacheTakesTheNewerReply) {
    reply("/api/levels/daily/archives", 200, R"({"archives":[{"month":"2026-11","count":30}]})");
    EXPECT_EQ(refresh(), std::vector<std::string>{"2026-11"});

    const std::string newer =
        R"({"archives":[{"month":"2026-12","count":1},{"month":"2026-11","count":30}]})";
    // Setting the same route again replaces its reply. There is no unload before the next refresh,
    // so the store still holds the November list and passes that on, while December goes to the
    // file alone.
    reply("/api/levels/daily/archives", 200, newer);
    EXPECT_EQ(refresh(), std::vector<std::string>{"2026-11"});
    EXPECT_EQ(cacheFile(), newer);
}

TEST_F(PackStoreNetTest, FailuresKeepTheCachedArchive) {
    const std::string cached = R"({"archives":[{"month":"2026-11","count":30}]})";
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(PackStore::kArchiveFile), cached));

    // The three cases are an error status, a success whose body is not JSON, and valid JSON
    // without an archive. Only the first names its type, from which the type of the list is
    // deduced.
    for (auto [status, body] :
         {std::pair<int, const char*>{500, "{}"}, {200, "<html>busy</html>"}, {200, "{}"}}) {
        // Without this the second and third rounds would be answered from memory and prove nothing
        // about the file.
        PackStore::unload();
        reply("/api/levels/daily/archives", status, body);
        EXPECT_EQ(refresh(), std::vector<std::string>{"2026-11"}) << status << " " << body;
        EXPECT_EQ(cacheFile(), cached) << status << " " << body;
    }
}
