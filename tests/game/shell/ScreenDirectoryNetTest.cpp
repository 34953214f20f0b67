// Screens opened by name on a device without an account, against a scripted game server: the online tabs
// sign in as the splash would and then list the player's levels; the dog's home needs no account.
#include "game/shell/ScreenDirectory.h"

#include "engine/testing/HeadlessApp.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/ui/SceneStack.h"

#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ShellSceneFixture.h"

#include <optional>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Builds the fixture in layers: the server first, then the packaged resources, then the app that
// uses them, and last empties the scene history and the level manager so that a test starts with
// no lists from an earlier one.
struct ScreenDirectoryNetTest : testsupport::GameServerFixture {
    void SetUp() override {
        GameServerFixture::SetUp();
        resources.emplace();
        app.emplace();
        SceneStack::clear();
        LevelManager::unload();
        server.on("POST", "/api/user/registerNew", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"user":{"id":7,"name":"","token":"t7","country":"DE"}})");
        });
        // The player's own levels, for the account the request carries.
        server.on("GET", "/api/levels/my", [](const RecordedRequest& request) {
            // Only the token handed out by the registration reply gets the list, so a list request
            // sent before the sign-in is answered gets 401 and no level.
            if (request.header("X-KPQ-SESSION-TOKEN") != "t7")
                return LoopbackReply::json(401, R"({"error":"not signed in"})");
            return LoopbackReply::json(
                200, R"({"levels":[{"id":41,"name":"Mine","user":{"id":7},"data":{"shapes":[[[1,1,3]]]}}]})");
        });
    }
    void TearDown() override {
        // Requests still under way are finished while the app and the level manager's lists still
        // exist.
        finishRequests();
        app.reset();
        SceneStack::clear();
        SceneStack::setHomeFactory({});
        LevelManager::unload();
        resources.reset();
        GameServerFixture::TearDown();
    }
    void open(const char* name) {
        ASSERT_TRUE(testsupport::openScreen(name));
        // Repeated because the steps form a chain: the list request can carry t7 only after the
        // registration reply has been handled, so one round is not enough.
        for (int i = 0; i < 4; ++i) {
            app->tick();
            app->runUntilIdle();
            finishRequests();
        }
    }
    int registrations() const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.target == "/api/user/registerNew";
        return n;
    }

    // Optional so that SetUp can build them after the server fixture and TearDown can destroy the
    // app before its resources.
    std::optional<testsupport::PackagedResources> resources;
    std::optional<eng::HeadlessApp> app;
    testsupport::RecordingHost host;
};

} // namespace

TEST_F(ScreenDirectoryNetTest, AnOnlineTabSignsInFirstAndListsThePlayersLevels) {
    ASSERT_FALSE(AccountManager::getInstance()->isSignIn());
    open("mine");
    // Exactly one: the rounds in open() must not register the device again.
    EXPECT_EQ(registrations(), 1);
    EXPECT_TRUE(AccountManager::getInstance()->isSignIn());
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    ASSERT_EQ(mine->getCount(), 1) << "the list follows the new account";
    EXPECT_EQ(mine->getLevels()[0]->id, 41);
}

TEST_F(ScreenDirectoryNetTest, TheDogsHomeOpensWithoutSigningIn) {
    open("home");
    EXPECT_EQ(registrations(), 0);
    EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
}
