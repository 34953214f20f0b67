/*
 * Checks how finish times travel between memory, the database and a loopback server. A finish is
 * recorded if it is the best so far and may be posted; a sync brings the server's times in and
 * remembers the newest change as the starting point of the next one. Memory and database can
 * differ after a sync, so the tests look at both, and restart() shows what the database alone
 * gives back. finishRequests() has to run before a check on anything the server takes part in.
 */
#include "game/library/StateManager.h"

#include "game/library/LevelData.h"
#include "game/library/LevelDataChangedListener.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"
#include "tests/support/GameServerFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// A list that records every completion it is told of.
class RecordingSource : public LevelDataSource {
public:
    // The new object is handed to the autorelease pool, so a caller who wants to keep it has to
    // hold it in a RefPtr, as the fixture does.
    static RecordingSource* create() {
        auto* source = new RecordingSource();
        source->autorelease();
        return source;
    }
    // Notes the call and then passes it on, so the list still behaves as a normal one.
    void setFinished(LevelData* level, bool isFirst) override {
        calls.emplace_back(level->id, isFirst);
        LevelDataSource::setFinished(level, isFirst);
    }
    std::vector<std::pair<int, bool>> calls;

private:
    RecordingSource() : LevelDataSource(LevelDataSourceType::Trending) {}
};

struct ChangeCounter : LevelDataChangedListener {
    void onLevelDataChanged() override { ++changes; }
    int changes = 0;
};

class StateManagerNetTest : public testsupport::GameServerFixture {
protected:
    // Replies still on their way may reach levels and lists, so they are finished before
    // LevelManager goes.
    void TearDown() override {
        finishRequests();
        LevelManager::unload();
        GameServerFixture::TearDown();
    }

    // A fresh process: the manager reads the database and `unlock.dat` again.
    static StateManager& restart() {
        // Both steps are needed: the first drops the times in memory, the second makes the next
        // access open the file again. A reference obtained before this belongs to the old manager,
        // so callers use the returned one.
        StateManager::unload();
        DbHelper::close();
        return StateManager::getInstance();
    }

    // A level of the recording list, as the play scene finishes it.
    LevelData* listedLevel(int id) {
        auto* level = LevelData::create(id);
        // Being in the list is what makes source_ the one told when this level is finished.
        source_->append(level);
        return level;
    }

    // "finishAt bestTime" of the level's row, "none" without one.
    static std::string finishedRow(int levelId) {
        // The result has worldTime as a third number, for example "1700000200 18 21"; it is -1 in
        // a row saved before the world time was known.
        auto cursor = DbHelper::open().query(
            "SELECT finishAt, bestTime, worldTime FROM finished WHERE levelId = " + std::to_string(levelId));
        return cursor->next() ? cursor->getString(0) + " " + cursor->getString(1) + " " + cursor->getString(2)
                              : "none";
    }

    std::vector<std::string> targets() const {
        std::vector<std::string> seen;
        for (const auto& request : server.requests())
            seen.push_back(request.method + " " + request.target + " " + request.body);
        return seen;
    }

    // Reads the engine's clock, the one Clock::advance moves, so a time noted by a test can be
    // compared with finishAt exactly.
    static std::string now() { return std::to_string(eng::Clock::nowSeconds()); }

    // The pool must stand before source_: members are built in this order, and create() already
    // needs a pool. They are destroyed in reverse, so source_ lets go first.
    eng::AutoreleasePool pool_;
    eng::RefPtr<RecordingSource> source_{RecordingSource::create()};
};

// Times are cut to whole seconds before anything is decided. 0.9 becomes 0 and counts as no finish
// at all: no row, no request, and the source is not told. 42.7 becomes 42, and so does 42.2, which
// is therefore no improvement and leaves the row and the server alone.
TEST_F(StateManagerNetTest, CompletionsKeepTheBestTimeTellTheSourceAndPostBetterTimes) {
    server.on("POST", "/api/levels/100700/finished", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"avg": 37.5, "count": 3})");
    });
    auto& state = StateManager::getInstance();
    eng::RefPtr<LevelData> level(listedLevel(100700));

    state.setFinished(level.get(), 0.9f, true);
    finishRequests();
    EXPECT_FALSE(state.isFinished(100700));
    EXPECT_EQ(finishedRow(100700), "none");
    EXPECT_TRUE(source_->calls.empty());
    EXPECT_EQ(server.requestCount(), 0u);

    std::string first = now();
    state.setFinished(level.get(), 42.7f, true);
    finishRequests();
    EXPECT_EQ(state.getFinishTime(100700), 42.f);
    EXPECT_EQ(finishedRow(100700), first + " 42 -1"); // the world time was not known yet
    // The average arrives with the reply, after the row was written, so at first only the level
    // knows it; the next better time stores it, cut to 37.
    EXPECT_EQ(level->getWorldTime(), 37.5f);
    EXPECT_EQ(targets(), (std::vector<std::string>{R"(POST /api/levels/100700/finished {"time":42})"}));

    eng::Clock::advance(60);
    state.setFinished(level.get(), 42.2f, true); // also 42: not better
    finishRequests();
    EXPECT_EQ(finishedRow(100700), first + " 42 -1");
    EXPECT_EQ(server.requestCount(), 1u);

    eng::Clock::advance(60);
    state.setFinished(level.get(), 41.0f, true);
    finishRequests();
    EXPECT_EQ(state.getFinishTime(100700), 41.f);
    EXPECT_EQ(finishedRow(100700), now() + " 41 37");
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[1].body, R"({"time":41})");

    state.setFinished(level.get(), 30.f, false); // recorded, not sent
    finishRequests();
    EXPECT_EQ(state.getFinishTime(100700), 30.f);
    EXPECT_EQ(server.requestCount(), 2u);

    // The source hears of each accepted finish, better or not, and true marks only the first one.
    // The 0.9 attempt is missing.
    EXPECT_EQ(source_->calls, (std::vector<std::pair<int, bool>>{
                                  {100700, true}, {100700, false}, {100700, false}, {100700, false}}));
    EXPECT_EQ(restart().getFinishTime(100700), 30.f);
}

// The world time starts at 20, so a reply that must be ignored is seen to leave that value in
// place. Each case uses a level id of its own, which makes every finish a first one and so gets it
// posted.
TEST_F(StateManagerNetTest, OnlyAPositiveAverageOfASuccessfulReplySetsTheWorldTime) {
    const std::pair<LoopbackReply, float> cases[] = {
        {LoopbackReply::json(200, R"({"avg": 37.5})"), 37.5f},
        {LoopbackReply::json(200, R"({"avg": 0})"), 20.f},
        {LoopbackReply::json(200, R"({"count": 1})"), 20.f},
        {LoopbackReply::json(200, R"({"avg": "9"})"), 20.f},
        {LoopbackReply::text(200, "avg: 9"), 20.f},
        {LoopbackReply::json(500, R"({"avg": 9})"), 20.f},
        {LoopbackReply::json(404, R"({"avg": 9})"), 20.f},
    };
    int id = 100800;
    for (const auto& [reply, worldTime] : cases) {
        // The copy is named explicitly because a structured binding could not be captured directly
        // before C++20.
        server.on("POST", "/api/levels/" + std::to_string(id) + "/finished",
                  [reply = reply](const RecordedRequest&) { return reply; });
        eng::RefPtr<LevelData> level(LevelData::create(id));
        level->setWorldTime(20.f);
        StateManager::getInstance().setFinished(level.get(), 12.f, true);
        finishRequests();
        EXPECT_EQ(level->getWorldTime(), worldTime) << reply.status << " " << reply.body;
        ++id;
    }
    // One request for each case, so the 500 was not tried again either.
    EXPECT_EQ(server.requestCount(), std::size(cases));
}

TEST_F(StateManagerNetTest, HelpRequestLevelsPostEveryTimeToTheirToken) {
    server.onAny([](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });
    auto& state = StateManager::getInstance();
    eng::RefPtr<LevelData> level(listedLevel(100900));
    // The slash and the question mark would otherwise split the path and start a query; in the
    // target they appear as %2F and %3F, and the token stays one segment.
    level->helpToken = "a/b?c";

    state.setFinished(level.get(), 50.f, true);
    state.setFinished(level.get(), 55.f, true);  // worse: sent all the same
    state.setFinished(level.get(), 45.f, false); // a friend's time told to us: not sent
    finishRequests();
    EXPECT_EQ(targets(), (std::vector<std::string>{R"(POST /api/levels/help/a%2Fb%3Fc {"time":50})",
                                                   R"(POST /api/levels/help/a%2Fb%3Fc {"time":55})"}));
    // The best-time rule still holds for what is recorded: 50, then 55 ignored, then 45.
    EXPECT_EQ(state.getFinishTime(100900), 45.f);
}

TEST_F(StateManagerNetTest, UploadSendsEveryFinishTime) {
    server.onAny([](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });
    auto& state = StateManager::getInstance();
    state.uploadFinishTimes();
    finishRequests();
    EXPECT_EQ(server.requestCount(), 0u) << "nothing to send";

    state.setFinishTime(3, 20);
    state.setFinishTime(100001, 75);
    state.uploadFinishTimes();
    finishRequests();
    ASSERT_EQ(server.requestCount(), 1u);
    auto request = server.requests()[0];
    EXPECT_EQ(request.method + " " + request.target, "POST /api/levels/finished");
    // A set, because the order of the levels in the body is not part of the contract.
    std::set<std::pair<int, int>> sent;
    json body = json::parse(request.body);
    for (const auto& entry : body.at("levels"))
        sent.emplace(entry.at("id").get<int>(), entry.at("time").get<int>());
    EXPECT_EQ(sent, (std::set<std::pair<int, int>>{{3, 20}, {100001, 75}}));

    // The log tells a refused upload from a delivered one; neither is retried.
    std::vector<std::string> log;
    // The sink writes to a local by reference, so it is taken out again below before log goes out
    // of scope.
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { log.push_back(line); });
    server.onAny([](const RecordedRequest&) { return LoopbackReply::json(500, "{}"); });
    state.uploadFinishTimes();
    finishRequests();
    server.onAny([](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });
    state.uploadFinishTimes();
    finishRequests();
    eng::setLogSink({});
    // One request from above and one for each of the two uploads here, so the refused one was not
    // sent a second time.
    EXPECT_EQ(server.requestCount(), 3u);
    auto logged = [&](const std::string& text) {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& line) { return line.rfind(text, 0) == 0; });
    };
    EXPECT_EQ(logged("upload of finish times failed"), 1);
    EXPECT_EQ(logged("uploaded finish time"), 1);
}

// For a level the device already has, the server's time changes memory only and the row stays; for
// a level it does not have, a whole row is written with the server's own updated_at. The list's
// listeners are told once for each sync that brings something, not once for each row.
TEST_F(StateManagerNetTest, SyncTakesTheServersTimesAndContinuesFromTheNewestChange) {
    std::string reply = R"({"levels": [
        {"id": 100500, "updated_at": 1700000300, "seconds": 33, "avg": 40},
        {"id": 100501, "updated_at": 1700000200, "seconds": 18, "avg": 21}]})";
    // The handler reads reply by reference, so assigning a new text further down changes what the
    // next sync receives.
    server.on("GET", "/api/levels/finished",
              [&](const RecordedRequest&) { return LoopbackReply::json(200, reply); });
    auto& state = StateManager::getInstance();
    eng::RefPtr<LevelData> known(LevelData::create(100500));
    // The two calls fill different places, the row and the time in memory, so that the check after
    // the sync can tell which of them changed.
    state.saveFinished(known.get(), 50);
    state.setFinishTime(100500, 50);
    ChangeCounter counter;
    LevelManager::getInstance().getTrending()->addListener(&counter);

    state.syncFinishTimes();
    finishRequests();
    EXPECT_EQ(state.getFinishTime(100500), 33.f) << "the server's time, in memory";
    EXPECT_EQ(finishedRow(100500), now() + " 50 -1") << "the device's row stays";
    EXPECT_EQ(finishedRow(100501), "1700000200 18 21");
    EXPECT_EQ(state.getFinishTime(100501), 18.f);
    // The newest updated_at of the two rows, which the next request then sends as lastUpdate. An
    // empty reply leaves it as it is.
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000300);
    EXPECT_EQ(counter.changes, 1);

    reply = R"({"levels": []})";
    state.syncFinishTimes();
    finishRequests();
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000300);
    EXPECT_EQ(counter.changes, 1);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/api/levels/finished");
    EXPECT_EQ(seen[1].target, "/api/levels/finished?lastUpdate=1700000300");
    // The counter is a local, and the list would keep a pointer to it past the end of the test.
    LevelManager::getInstance().getTrending()->removeListener(&counter);

    EXPECT_EQ(restart().getFinishTime(100500), 50.f) << "the row is read again after a restart";
}

// The first body would be a good row if its status were not 500, and its updated_at is later than
// the stored value, so using it by mistake would show in all three checks. The others are not JSON
// and not a list.
TEST_F(StateManagerNetTest, FailedSyncChangesNothing) {
    SecureSettings::setInt(SecureSettings::kLastUpdate, 1700000000);
    const LoopbackReply replies[] = {
        LoopbackReply::json(500, R"({"levels": [{"id": 7, "updated_at": 1800000000, "seconds": 5}]})"),
        LoopbackReply::text(200, "<html>maintenance</html>"),
        LoopbackReply::json(200, R"({"levels": {"id": 7}})"),
    };
    for (const auto& reply : replies) {
        server.on("GET", "/api/levels/finished", [reply](const RecordedRequest&) { return reply; });
        StateManager::getInstance().syncFinishTimes();
        finishRequests();
        // Each round asks from the same moment again, so a failure does not skip any changes.
        EXPECT_EQ(server.requests().back().target, "/api/levels/finished?lastUpdate=1700000000");
        EXPECT_FALSE(StateManager::getInstance().isFinished(7)) << reply.body;
        EXPECT_EQ(finishedRow(7), "none") << reply.body;
        EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000000) << reply.body;
    }

    server.stop();
    StateManager::getInstance().syncFinishTimes(); // no connection
    finishRequests();
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000000);
}

// Only the row of level 9 is whole. The others are no object, have a negative time, lack the time,
// have a negative average, give the id as text, or have a negative change time. One bad row does
// not cost the good one.
TEST_F(StateManagerNetTest, SyncSkipsRowsThatAreNotWholeRecordsAndLogsThem) {
    SecureSettings::setInt(SecureSettings::kLastUpdate, 1700000000);
    server.on("GET", "/api/levels/finished", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"levels": [
            "not a row",
            {"id": 7, "updated_at": 1700000500, "seconds": -5},
            {"id": 8, "updated_at": 1700000500},
            {"id": 9, "updated_at": 1700000400, "seconds": 12, "avg": 20},
            {"id": 10, "updated_at": 1700000500, "seconds": 9, "avg": -3},
            {"id": "11", "updated_at": 1700000500, "seconds": 9},
            {"id": 12, "updated_at": -1, "seconds": 9}]})");
    });
    std::vector<std::string> log;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { log.push_back(line); });
    auto& state = StateManager::getInstance();
    state.syncFinishTimes();
    finishRequests();
    eng::setLogSink({});

    EXPECT_EQ(state.getFinishTime(9), 12.f);
    EXPECT_EQ(finishedRow(9), "1700000400 12 20");
    for (int id : {7, 8, 10, 11, 12}) {
        EXPECT_FALSE(state.isFinished(id)) << id;
        EXPECT_EQ(finishedRow(id), "none") << id;
    }
    // The skipped rows carry 1700000500, but the mark moves only to the row that was taken, so the
    // next sync still asks for changes at that later moment.
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000400)
        << "the newest row taken, whatever comes first";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("6 of 7 rows skipped") != std::string::npos;
    }));

    // The level whose row had a negative time is finished for real later, and keeps its time.
    eng::RefPtr<LevelData> level(listedLevel(7));
    // Had the -5 been stored, 30 would have been the worse time and would not have been recorded.
    state.setFinished(level.get(), 30.f, false);
    EXPECT_EQ(state.getFinishTime(7), 30.f);
    EXPECT_EQ(restart().getFinishTime(7), 30.f);
}

TEST_F(StateManagerNetTest, ADamagedDatabaseIsSetAsideAndTheServersTimesRefillTheNewOne) {
    auto& files = eng::FileUtils::getInstance();
    signIn("tok", 7);
    // A mark is in place before the damage, so the test can show that it is not used: asking from
    // there would leave out older times, which were in the lost database.
    SecureSettings::setInt(SecureSettings::kLastUpdate, 1700000000);
    eng::RefPtr<LevelData> old(LevelData::create(100900));
    StateManager::getInstance().saveFinished(old.get(), 25);
    StateManager::unload();
    // The file must be closed before it is overwritten, or the open database could still answer or
    // write to it.
    DbHelper::close();
    // Overwritten: the header is gone.
    auto bytes = files.readBytes(pathOf(DbHelper::kFileName));
    // More than 100 bytes are needed for the fill below to stay inside the buffer.
    ASSERT_TRUE(bytes && bytes->size() > 100);
    std::fill(bytes->begin(), bytes->begin() + 100, uint8_t(0x5A));
    ASSERT_TRUE(files.writeBytes(pathOf(DbHelper::kFileName), *bytes));

    server.on("GET", "/api/levels/finished", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"levels": [{"id": 100900, "updated_at": 1700000600, "seconds": 25}]})");
    });
    std::vector<std::string> log;
    eng::setLogSink([&](eng::LogLevel, const std::string& line) { log.push_back(line); });
    // Nothing but this call sets off the recovery: loading finds the damage, moves the file aside
    // and starts the sync by itself. That is why the reply and the log sink are set up beforehand.
    auto& state = StateManager::getInstance();
    finishRequests();
    eng::setLogSink({});

    std::vector<std::string> aside;
    for (const auto& name : files.listDirectory(pathOf("")))
        if (name.rfind("game.db.damaged-", 0) == 0)
            aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept under a new name";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
        return line.find("game.db is damaged") != std::string::npos && line.find(aside[0]) != std::string::npos;
    }));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/api/levels/finished") << "every time, from the start";
    // The reply had no average, so worldTime is 0 here, unlike the -1 of a row saved on the
    // device.
    EXPECT_EQ(finishedRow(100900), "1700000600 25 0");
    EXPECT_EQ(SecureSettings::getInt(SecureSettings::kLastUpdate, 0), 1700000600);

    // Later progress lands in the new database and survives a restart.
    eng::RefPtr<LevelData> level(listedLevel(100901));
    state.setFinished(level.get(), 40.f, false);
    EXPECT_EQ(restart().getFinishTime(100901), 40.f);
    EXPECT_EQ(StateManager::getInstance().getFinishTime(100900), 25.f);
    finishRequests();
    // The restart found a healthy database, so it did not ask the server again.
    EXPECT_EQ(server.requestCount(), 1u) << "one sync only";
}

} // namespace
