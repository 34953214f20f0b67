/*
 * Runs the message list and the help-request flow against a loopback server. A test sets the
 * replies, calls a manager, and runs finishRequests() before it checks a result that depends on
 * the server. A help request yields a link and stores a token under the level's id; a later check
 * trades that token for a finish time, marks the level finished, shows the dialog and drops the
 * token. The managers are process-wide, so the fixture resets them before and after each test.
 */
#include "game/library/HelpManager.h"
#include "game/library/MessageManager.h"

#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/library/UrlManager.h"
#include "game/shell/LaunchManager.h"
#include "game/storage/DbHelper.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class MessageAndHelpNetTest : public testsupport::GameServerFixture {
protected:
    // The base fixture comes first, then the managers are dropped and the database is closed.
    // Loading the local user data comes last, so finish times left in memory by another test do
    // not count here.
    void SetUp() override {
        GameServerFixture::SetUp();
        signIn("tok", 1);
        LevelManager::unload();
        MessageManager::unload();
        DbHelper::close();
        StateManager::getInstance().loadLocalUserData();
    }
    // Outstanding requests are finished before the managers they report to are unloaded. The
    // dialog is cleared because the tests install lambdas that capture locals of the test body by
    // reference. StateManager is not unloaded but told to load again, after the base fixture is
    // gone.
    void TearDown() override {
        finishRequests();
        HelpManager::setDoneDialog(nullptr);
        MessageManager::unload();
        LevelManager::unload();
        DbHelper::close();
        GameServerFixture::TearDown();
        StateManager::getInstance().loadLocalUserData();
    }
    // The handler runs later than this call, so it holds its own copies of status and body.
    void reply(const std::string& method, const std::string& path, int status, const std::string& body) {
        server.on(method, path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }

    eng::AutoreleasePool pool_;
    testsupport::RecordingHost host_;
};

// The then hook runs inside the notification, which lets a test change the listener list while the
// manager is still walking it.
struct MessagesHeard : MessageListener {
    int changed = 0;
    std::function<void()> then;
    void onMessageChanged() override {
        ++changed;
        if (then)
            then();
    }
};

// Four entries arrive and three stay: type 7 is dropped without disturbing the order, so the entry
// of type 3 moves up to index 2. The type decides the wording of the title, and a like, which has
// no content of its own, shows the level's name instead.
TEST_F(MessageAndHelpNetTest, MessagesKeepTheKnownTypesAndReadAsTitles) {
    reply("GET", "/api/messages", 200, R"({"messages": [
        {"type": 1, "created_at": 100, "user": {"id": 5, "name": "Ana"}, "level": {"id": 100001, "name": "Kite"}},
        {"type": 2, "content": "so cute", "user": {"id": 6, "name": "Bo"}, "level": {"id": 100001, "name": "Kite"}},
        {"type": 7, "content": "unknown"},
        {"type": 3, "user": {"id": 7, "name": "Cy"}, "level": {"id": 100009, "name": "Owl"}}]})");
    auto& manager = MessageManager::getInstance();
    MessagesHeard heard;
    manager.addListener(&heard);
    EXPECT_TRUE(manager.needRefresh());
    manager.refresh();
    finishRequests();
    const auto& messages = manager.getMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0]->getTitle(), "Ana liked your puzzle");
    EXPECT_EQ(messages[0]->getContent(), "Kite");
    EXPECT_EQ(messages[1]->getTitle(), "Bo commented your puzzle \"Kite\"");
    EXPECT_EQ(messages[1]->getContent(), "so cute");
    EXPECT_EQ(messages[2]->getTitle(), "Cy created a new puzzle");
    ASSERT_TRUE(messages[2]->level->user);
    EXPECT_EQ(messages[2]->level->user->name, "Cy"); // the new level's author is the sender
    EXPECT_FALSE(manager.needRefresh());
    EXPECT_EQ(heard.changed, 1);

    // A failed refresh keeps the list and still tells; a listener removed by another is not called.
    reply("GET", "/api/messages", 500, "{}");
    // Listeners are told in the order they were added, so heard runs first and takes second off
    // the list before its turn. The count of 0 shows that a removal takes effect within the
    // running round, which matters when the removed listener is about to be destroyed.
    MessagesHeard second;
    manager.addListener(&second);
    heard.then = [&] { manager.removeListener(&second); };
    manager.refresh();
    finishRequests();
    EXPECT_EQ(manager.getMessages().size(), 3u);
    EXPECT_EQ(heard.changed, 2);
    EXPECT_EQ(second.changed, 0);
    // heard is a local and the manager outlives it until TearDown, so it must be taken off here;
    // second was already removed by the hook.
    manager.removeListener(&heard);
}

TEST_F(MessageAndHelpNetTest, AHelpRequestStoresItsTokenAndAFinishedRequestCountsAsFinished) {
    reply("GET", "/api/levels/100020/help", 200,
          R"({"url": "https://site/share?code=ab&token=T1", "token": "T1"})");
    eng::RefPtr<LevelData> level(LevelData::create(100020));
    std::vector<std::string> urls;
    level->genHelpUrl([&](const std::string& url) { urls.push_back(url); });
    finishRequests();
    level->genHelpUrl([&](const std::string& url) { urls.push_back(url); }); // cached in the level
    // No finishRequests() stands between the second call and this check: a cached link is handed
    // over before genHelpUrl returns, while the first one waits for the reply.
    EXPECT_EQ(urls, (std::vector<std::string>{"https://site/share?code=ab&token=T1",
                                              "https://site/share?code=ab&token=T1"}));
    EXPECT_EQ(server.requestCount(), 1u);
    // A braced list of pairs that start with a string becomes a JSON object, so this is {"100020":
    // "T1"}, with the level id as a text key.
    EXPECT_EQ(HelpManager::getInstance().loadHelpTokens(), (json{{"100020", "T1"}}));

    // The friend finished it: the level counts as finished here, the dialog shows, the token goes.
    reply("GET", "/api/levels/help/T1", 200, R"({"id": 100020, "time": 42})");
    // The help result carries just an id and a time, so the level itself has a reply of its own
    // for the dialog to show.
    reply("GET", "/api/levels/100020", 200, R"({"id": 100020, "name": "Kite"})");
    std::vector<std::pair<int, float>> shown;
    HelpManager::setDoneDialog(
        [&](LevelData* done, float seconds) { shown.emplace_back(done->id, seconds); });
    HelpManager::getInstance().checkHelpResult();
    finishRequests();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::pair<int, float>{100020, 42.f}));
    EXPECT_TRUE(StateManager::getInstance().isFinished(100020));
    EXPECT_FLOAT_EQ(StateManager::getInstance().getFinishTime(100020), 42.f);
    EXPECT_EQ(HelpManager::getInstance().loadHelpTokens(), json::object());
}

// The token is saved by hand, as if left over from an earlier run, and nothing but onAppLaunch()
// sets off the question to the server. UrlManager is reset before the launch and again at the end
// because its state would otherwise reach into the next test.
TEST_F(MessageAndHelpNetTest, LaunchAsksAfterStoredRequestsAndAHelpPushFinishesTheLevel) {
    std::vector<int> shown;
    HelpManager::setDoneDialog([&](LevelData* done, float) { shown.push_back(done->id); });
    HelpManager::getInstance().saveHelpToken(100031, "T31");
    reply("GET", "/api/levels/help/T31", 200, R"({"id": 100031, "time": 12.5})");
    reply("GET", "/api/levels/100031", 200, R"({"id": 100031, "name": "Owl"})");
    reply("GET", "/api/levels/100032", 200, R"({"id": 100032, "name": "Fox"})");
    UrlManager::getInstance().reset();
    LaunchManager::onAppLaunch();
    finishRequests();
    EXPECT_EQ(shown, std::vector<int>{100031});
    EXPECT_TRUE(StateManager::getInstance().isFinished(100031));
    EXPECT_EQ(HelpManager::getInstance().loadHelpTokens(), json::object());

    // A push of a finished help request, once the game is ready.
    UrlManager::getInstance().handlePushMsg(R"({"type": "help_finished", "id": 100032, "time": 8})");
    finishRequests();
    // A push brings the id and time itself, so no token is involved. The level still goes through
    // the same dialog, after the one from the launch.
    EXPECT_EQ(shown, (std::vector<int>{100031, 100032}));
    EXPECT_FLOAT_EQ(StateManager::getInstance().getFinishTime(100032), 8.f);
    UrlManager::getInstance().reset();
}

// A result needs both a level id and a positive time. The request count of 0 shows that bad ones
// are turned away before any level is fetched.
TEST_F(MessageAndHelpNetTest, HelpResultsThatAreNoFinishChangeNothing) {
    std::vector<int> shown;
    HelpManager::setDoneDialog([&](LevelData* done, float) { shown.push_back(done->id); });
    HelpManager::getInstance().showHelpDone({{"id", 100021}, {"time", 0}});
    HelpManager::getInstance().showHelpDone({{"id", 0}, {"time", 12}});
    finishRequests();
    EXPECT_EQ(server.requestCount(), 0u);

    // A failed link request gives "" and stores nothing; a stored request whose level is finished here
    // already is dropped without asking.
    reply("GET", "/api/levels/100022/help", 404, "{}");
    // The value starts as "x" so that the "" below can only come from the callback having run.
    std::string url = "x";
    HelpManager::getInstance().genHelpUrl(LevelData::create(100022), [&](const std::string& u) { url = u; });
    finishRequests();
    EXPECT_EQ(url, "");
    eng::RefPtr<LevelData> finished(LevelData::create(100023));
    // With false the time is recorded but not posted, so it adds no request to the count compared
    // below.
    StateManager::getInstance().setFinished(finished.get(), 10.f, false);
    HelpManager::getInstance().saveHelpToken(100023, "T3");
    // The link request above has already been counted, so the check compares with this number and
    // not with 0.
    const size_t before = server.requestCount();
    HelpManager::getInstance().checkHelpResult();
    finishRequests();
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_EQ(HelpManager::getInstance().loadHelpTokens(), json::object());
    EXPECT_TRUE(shown.empty());
}

} // namespace
