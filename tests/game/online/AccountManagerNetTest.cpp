/*
 * Runs the account manager against a loopback server and a recording host, and checks what is
 * sent, what is stored and who is told. A test registers canned replies, starts a sign-in or
 * profile change, lets the requests finish, and then compares the request log, the account in
 * memory, the encrypted file and the listener count. The account manager, hint store and friend
 * manager are shared instances, so tests compare hints with a value taken beforehand and drop the
 * account manager to imitate a new launch. Replies must be registered before the call that needs
 * them.
 */
#include "game/online/AccountManager.h"

#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/base/Settings.h"
#include "game/economy/HintStore.h"
#include "game/library/StateManager.h"
#include "game/online/AccountListener.h"
#include "game/online/FriendManager.h"
#include "game/storage/EncryptedFile.h"
#include "game/ui/WaitingDialog.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using game::Account;
using game::AccountManager;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Counts notifications, so a test can show that a successful change is announced once and a failed
// one not at all.
struct CountingListener : game::AccountListener {
    int calls = 0;
    void onAccountChanged() override { ++calls; }
};

struct AccountManagerNetTest : testsupport::GameServerFixture {
    testsupport::RecordingHost host;
    CountingListener listener;

    void SetUp() override {
        GameServerFixture::SetUp();
        // Registration sends these two texts as country and timezone, so they must be set before
        // the first sign-in; the expected request body repeats them.
        host.setText("getCountry", "DE");
        host.setText("getTimeZone", "Europe/Berlin");
    }
    void TearDown() override {
        // The manager can outlive this fixture while the listener is a member of it, so the
        // pointer has to be taken out before the fixture is destroyed.
        AccountManager::getInstance()->removeListener(&listener);
        GameServerFixture::TearDown();
    }
    // Adds the listener on each call because a manager created after an unload knows nothing of
    // it. Adding it again must not double the notifications: the Facebook test comes through here
    // three times and still expects two calls.
    AccountManager* manager() {
        AccountManager* accounts = AccountManager::getInstance();
        accounts->addListener(&listener);
        return accounts;
    }
    // Reads the stored account back from disk with the build's key, independently of the manager's
    // memory. The result is empty when no object can be read.
    std::optional<nlohmann::json> accountFile() const {
        return game::EncryptedFile::readObject(AccountManager::kFileName,
                                               nimbo::BuildConfig::shared().accountKey);
    }
    void reply(const std::string& method, const std::string& path, int status, std::string body) {
        // The handler runs later, once the request arrives, so it holds its own copies of status
        // and body. Registering the same method and path again replaces the answer, which the
        // tests that fail first and then succeed rely on.
        server.on(method, path,
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    // Signs in anonymously and returns what the callback got (none when it was not called).
    std::optional<bool> signInAnonymously() {
        std::optional<bool> result;
        manager()->signInAnonymously([&](bool ok) { result = ok; });
        // The callback writes to a local variable by reference, so the requests must be finished
        // before this function returns.
        finishRequests();
        return result;
    }
};

// Leaves out shareCode and claims a third-party account, so the tests can check both a missing
// member and a flag the client sets for itself.
const char* const kRegisterReply =
    R"({"user":{"id":7,"name":"","avatar":"a3","token":"t7","country":"DE","3rd":true}})";

} // namespace

TEST_F(AccountManagerNetTest, RegisterNewCreatesTheDeviceAccountOnce) {
    reply("POST", "/api/user/registerNew", 200, kRegisterReply);
    EXPECT_EQ(signInAnonymously(), true);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, R"({"country":"DE","timezone":"Europe/Berlin"})");
    EXPECT_FALSE(seen[0].hasHeader("X-KPQ-SESSION-TOKEN")) << "no session before the account exists";
    AccountManager* accounts = AccountManager::getInstance();
    EXPECT_TRUE(accounts->isSignIn());
    EXPECT_FALSE(accounts->isSignInBy3rdParty()) << "registerNew is never a social sign-in";
    EXPECT_EQ(listener.calls, 1);
    Account expected;
    expected.id = 7;
    expected.avatar = "a3";
    expected.token = "t7";
    expected.country = "DE";
    EXPECT_EQ(accounts->getAccount(), expected) << "shareCode absent from the reply stays empty";
    // The file must hold the corrected account, with the third-party flag false, and not the reply
    // as it came.
    EXPECT_EQ(accountFile(), nlohmann::json(expected));

    // Signed in: nothing is sent and the callback is not called.
    EXPECT_EQ(signInAnonymously(), std::nullopt);
    EXPECT_EQ(server.requestCount(), 1u);

    // The next launch reads the same account from the file.
    AccountManager::unload();
    EXPECT_EQ(AccountManager::getInstance()->getAccount(), expected);
}

TEST_F(AccountManagerNetTest, AFailedRegistrationLeavesThePlayerSignedOut) {
    // Status 200 alone is not success: the fourth reply has a user without a token and the last
    // has no user, and both must count as failures.
    const std::pair<int, const char*> replies[] = {{500, "{}"},
                                                   {403, "denied"},
                                                   {200, "not json"},
                                                   {200, R"({"user":{"id":7,"name":"Ann"}})"},
                                                   {200, "{}"}};
    for (auto [status, body] : replies) {
        SCOPED_TRACE(body);
        reply("POST", "/api/user/registerNew", status, body);
        EXPECT_EQ(signInAnonymously(), false);
        EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
        EXPECT_EQ(AccountManager::getInstance()->getAccount(), Account()) << "nothing taken from the reply";
    }
    // Two launches without a network: each tries once and fails.
    for (int launch = 0; launch < 2; ++launch) {
        AccountManager::unload();
        // Nothing answers on this port, so the request fails without any HTTP status, unlike the
        // replies above.
        nimbo::BuildConfig::shared().apiBaseUrl =
            "http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::unusedPort()) + "/api/";
        EXPECT_EQ(signInAnonymously(), false);
        EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
    }
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(AccountManagerNetTest, BindingThisDevicesAccountKeepsTheIdAndGivesHints) {
    reply("POST", "/api/user/registerNew", 200, kRegisterReply);
    ASSERT_EQ(signInAnonymously(), true);
    // The id equals the registered one, so this is a bind of the same account and not a switch.
    // The avatar is missing and the flag is false, to show what the client keeps and what it
    // overrides.
    reply("POST", "/api/user/bindFacebook", 200,
          R"({"user":{"id":7,"name":"Ann","token":"t7b","shareCode":"ANN7","3rd":false}})");
    int hintsBefore = game::HintStore::getInstance().getHints();
    // Gives the sync something to upload. With a time recorded the bind is followed by a POST and
    // a GET; the QQ tests, which record none, see a single request after it.
    game::StateManager::getInstance().setFinishTime(12, 40);

    // This only asks the host to log in. The test then plays the host's answer itself by calling
    // onFacebookRsp, and that call starts the bind.
    manager()->signInFacebook();
    EXPECT_EQ(host.callsNamed("loginFacebook").size(), 1u);
    manager()->onFacebookRsp("fb-uid", "biz", "acc", "Ann", "http://img/ann.png");
    finishRequests();

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].path, "/api/user/bindFacebook");
    // The social account then gets this device's finish times and gives back those of other devices.
    EXPECT_EQ(seen[2].method + " " + seen[2].target, "POST /api/levels/finished");
    EXPECT_EQ(nlohmann::json::parse(seen[2].body)["levels"], (nlohmann::json{{{"id", 12}, {"time", 40}}}));
    EXPECT_EQ(seen[3].method + " " + seen[3].target, "GET /api/levels/finished");
    // The bind still used t7, so the new token must be taken over before the sync starts.
    EXPECT_EQ(seen[3].header("X-KPQ-SESSION-TOKEN"), "t7b");
    EXPECT_EQ(seen[1].header("X-KPQ-SESSION-TOKEN"), "t7") << "the bind is made with the current session";
    EXPECT_EQ(nlohmann::json::parse(seen[1].body), (nlohmann::json{{"uid", "fb-uid"},
                                                                   {"businessToken", "biz"},
                                                                   {"accessToken", "acc"},
                                                                   {"name", "Ann"},
                                                                   {"avatar", "http://img/ann.png"}}));
    EXPECT_EQ(host.events(), (std::vector<std::string>{"Facebook_login", "Facebook_login_succeed"}));

    const Account& account = AccountManager::getInstance()->getAccount();
    EXPECT_EQ(account.id, 7u);
    EXPECT_EQ(account.token, "t7b");
    EXPECT_EQ(account.shareCode, "ANN7") << "a later reply fills what an earlier one lacked";
    EXPECT_EQ(account.avatar, "a3") << "members the reply lacks keep their values";
    EXPECT_TRUE(account.thirdParty) << "a bind is a social sign-in whatever the reply says";
    EXPECT_EQ((*accountFile())["3rd"], true);
    // The five hints depend on the id staying the same, 7 before and 7 after. The switch from 7 to
    // 9 in the next test gives none.
    EXPECT_EQ(game::HintStore::getInstance().getHints(), hintsBefore + 5);
    // One call for the registration and one for the bind; the sync adds none.
    EXPECT_EQ(listener.calls, 2);
}

TEST_F(AccountManagerNetTest, SigningInToAnotherAccountSwitchesWithoutHints) {
    // The fixture signs in without a request and before manager() adds the listener, so neither
    // the request log nor the listener count includes it.
    signIn("t7", 7);
    server.on("GET", "/api/user/following", [](const RecordedRequest&) {
        return LoopbackReply::json(200, R"({"users":[{"id":3,"name":"Bo"}]})");
    });
    // Loading the list first clears its reload mark. Without this the check after the switch would
    // pass even if the switch marked nothing.
    game::FriendManager::getInstance().loadFollowing();
    finishRequests();
    ASSERT_FALSE(game::FriendManager::getInstance().needReloadFollowing());
    reply("POST", "/api/user/bindQQ", 200, R"({"user":{"id":9,"name":"Qi","token":"t9"}})");
    int hintsBefore = game::HintStore::getInstance().getHints();

    manager()->onQQRsp("qq-uid", "acc", "Qi", "a1");
    finishRequests();

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u) << "following, the bind, the finish-time sync";
    EXPECT_EQ(seen[1].path, "/api/user/bindQQ");
    EXPECT_EQ(nlohmann::json::parse(seen[1].body),
              (nlohmann::json{{"uid", "qq-uid"}, {"accessToken", "acc"}, {"name", "Qi"}, {"avatar", "a1"}}));
    EXPECT_EQ(seen[2].header("X-KPQ-SESSION-TOKEN"), "t9") << "the sync is the new account's";
    EXPECT_EQ(AccountManager::getInstance()->getAccount().id, 9u);
    EXPECT_EQ(game::HintStore::getInstance().getHints(), hintsBefore);
    EXPECT_TRUE(game::FriendManager::getInstance().needReloadFollowing()) << "the friend lists are stale";
    EXPECT_TRUE(game::FriendManager::getInstance().needReloadFans());
}

TEST_F(AccountManagerNetTest, ACancelledOrFailedBindChangesNothing) {
    signIn("t7", 7);
    // A copy, so that the later comparison is with the old values and not with the live account.
    Account before = AccountManager::getInstance()->getAccount();
    int hintsBefore = game::HintStore::getInstance().getHints();
    // An empty uid means the log-in was cancelled, and it must end here without a request.
    manager()->onFacebookRsp("", "", "", "", ""); // cancelled in the host
    manager()->onQQRsp("", "", "", "");
    EXPECT_EQ(server.requestCount(), 0u);

    // The body holds a complete user, so only the status can stop the client from switching to
    // account 9.
    reply("POST", "/api/user/bindQQ", 500, R"({"user":{"id":9,"token":"t9"}})");
    manager()->onQQRsp("qq-uid", "acc", "Qi", "a1");
    finishRequests();
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(AccountManager::getInstance()->getAccount(), before);
    EXPECT_EQ(game::HintStore::getInstance().getHints(), hintsBefore);
    EXPECT_EQ(listener.calls, 0);
}

TEST_F(AccountManagerNetTest, ASignInReRegistersThePushTokenForTheNewAccount) {
    // Stored before the sign-in, because it is the sign-in that sends it, and it must go out with
    // the new session t7 and not without one.
    game::Settings::set(game::Settings::kPushToken, "push-1");
    reply("POST", "/api/user/registerNew", 200, kRegisterReply);
    reply("POST", "/api/device/register", 200, "{}");
    ASSERT_EQ(signInAnonymously(), true);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/api/device/register");
    EXPECT_EQ(seen[1].header("X-KPQ-SESSION-TOKEN"), "t7");
    EXPECT_EQ(nlohmann::json::parse(seen[1].body), (nlohmann::json{{"token", "push-1"}, {"plat", 1}}));
}

TEST_F(AccountManagerNetTest, ProfileChangesOnlyWhenTheServerAgrees) {
    signIn("t7", 7);
    reply("POST", "/api/user/update", 500, "{}");
    // Shared by both updates: the second callback has to turn the false left by the first into
    // true.
    std::optional<bool> result;
    manager()->updateInfo("Neo", "a9", [&](bool ok) { result = ok; });
    finishRequests();
    EXPECT_EQ(result, false);
    EXPECT_EQ(AccountManager::getInstance()->getAccount().name, "");

    // Takes the place of the 500 answer, so the same call now succeeds.
    reply("POST", "/api/user/update", 200, "{}");
    manager()->updateInfo("Neo", "a9", [&](bool ok) { result = ok; });
    finishRequests();
    EXPECT_EQ(result, true);
    EXPECT_EQ(nlohmann::json::parse(server.requests().back().body),
              (nlohmann::json{{"name", "Neo"}, {"avatar", "a9"}}));
    EXPECT_EQ((*accountFile())["name"], "Neo");
    EXPECT_EQ((*accountFile())["avatar"], "a9");
    // Only the accepted update is announced; the refused one leaves the count alone.
    EXPECT_EQ(listener.calls, 1);
}

namespace {

// The social sign-in on a running scene, where the waiting overlay appears.
struct SocialSignInNetTest : AccountManagerNetTest {
    eng::HeadlessApp app;
    eng::RefPtr<eng::Scene> scene;

    void SetUp() override {
        AccountManagerNetTest::SetUp();
        scene = eng::Scene::create();
        app.runScene(scene.get());
        // One frame is run so that the scene is the running one before a test asks for an overlay.
        app.tick();
    }
    void TearDown() override {
        // Outstanding replies are handled while the scene still exists. Then the scene is released
        // and the pool drained, and only after that does the base fixture shut down.
        finishRequests();
        scene = nullptr;
        eng::AutoreleasePool::main().drain();
        AccountManagerNetTest::TearDown();
    }
};

} // namespace

TEST_F(SocialSignInNetTest, TheWaitingOverlayCoversTheBindUntilItsReply) {
    signIn("t7", 7);
    reply("POST", "/api/user/bindQQ", 200, R"({"user":{"id":7,"token":"t7q"}})");
    manager()->onQQRsp("qq-uid", "acc", "Qi", "a1");
    // The reply is not handled until finishRequests, so a frame drawn here falls between the
    // request and its answer.
    app.tick();
    EXPECT_TRUE(game::WaitingDialog::isShowing());
    finishRequests();
    app.tick();
    EXPECT_FALSE(game::WaitingDialog::isShowing());
    EXPECT_EQ(AccountManager::getInstance()->getToken(), "t7q");

    // A cancelled log-in only takes the overlay away.
    game::WaitingDialog::show(game::WaitingDialog::kBlockTouches);
    manager()->onFacebookRsp("", "", "", "", "");
    app.tick();
    EXPECT_FALSE(game::WaitingDialog::isShowing());
    EXPECT_EQ(server.requestCount(), 2u) << "the bind and its finish-time sync, nothing more";
}

TEST_F(AccountManagerNetTest, AnUnreadableAccountFileIsKeptAsideBeforeANewRegistration) {
    auto& files = eng::FileUtils::getInstance();
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'c', 'c', 'o', 'u', 'n', 't'};
    ASSERT_TRUE(files.writeBytes(pathOf(AccountManager::kFileName), garbage));
    // Drops any manager already in memory, so that the next one has to load the damaged file.
    AccountManager::unload();
    reply("POST", "/api/user/registerNew", 200, kRegisterReply);
    EXPECT_EQ(signInAnonymously(), true);

    // Only the start of the new name is fixed, so the folder is searched for it. Exactly one match
    // shows that the file was set aside once.
    std::vector<std::string> aside;
    for (const auto& name : files.listDirectory(pathOf("")))
        if (name.rfind("us.unreadable-", 0) == 0)
            aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(files.readBytes(pathOf(aside[0])), garbage) << "the old file, untouched";
    EXPECT_EQ(game::opt<uint32_t>(*accountFile(), "id"), 7u);
}

TEST_F(AccountManagerNetTest, NoAccountIsRegisteredWhileItCannotBeStored) {
    // A directory under the file's name can neither be read nor overwritten as a file, so storing
    // an account is bound to fail.
    ASSERT_TRUE(eng::FileUtils::getInstance().createDirectory(pathOf(AccountManager::kFileName)));
    reply("POST", "/api/user/registerNew", 200, kRegisterReply);
    // A ready reply is waiting each time, so a request count of zero shows that storage is checked
    // before anything is sent, on later launches too.
    for (int launch = 0; launch < 3; ++launch) {
        AccountManager::unload();
        EXPECT_EQ(signInAnonymously(), false);
        EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
    }
    EXPECT_EQ(server.requestCount(), 0u) << "no server account is made that the device would lose";
}
