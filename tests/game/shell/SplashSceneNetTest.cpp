/*
 * Runs the splash against a scripted game server and judges it by the requests the server recorded
 * and by whether the home scene appears. A test first sets the account with signIn() or the
 * registration reply with replyRegister(), because start() runs the splash and at once lets its
 * loads and requests finish. After that a test moves the clock past the splash's own delays and
 * looks for home.
 */
#include "game/shell/SplashScene.h"

#include "engine/nodes/Label.h"
#include "engine/scene/TransitionScene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/pet/PetData.h"
#include "game/shell/HomeScene.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"

#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/ShellSceneFixture.h"

#include <algorithm>
#include <optional>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// The splash against a scripted game server, with the player's real account.
struct SplashSceneNetTest : testsupport::GameServerFixture {
    void SetUp() override {
        GameServerFixture::SetUp();
        resources.emplace();
        app.emplace();
        SceneStack::clear();
        PetData::load()->setName("Rex"); // the dog is met: the splash goes home
    }
    void TearDown() override {
        app.reset();
        SceneStack::clear();
        SceneStack::setHomeFactory({});
        resources.reset();
        GameServerFixture::TearDown();
    }
    void start() {
        splash = SplashScene::create();
        app->runScene(splash.get());
        app->tick();
        settle();
    }
    // Lets the sheet loads and the requests they start finish.
    void settle() {
        // Finished loads start requests, and the tick lets the splash act on the replies, which
        // can start further requests; hence several rounds.
        for (int i = 0; i < 3; ++i) {
            app->runUntilIdle();
            finishRequests();
            app->tick();
        }
    }
    bool homeIsShowing() const {
        eng::Scene* running = app->runningScene();
        // During the fade the running scene is the transition, so the incoming scene is the one to
        // examine.
        if (auto* transition = dynamic_cast<eng::TransitionScene*>(running))
            running = transition->getInScene();
        return dynamic_cast<HomeScene*>(running) != nullptr;
    }
    bool requested(const std::string& target) const {
        auto seen = server.requests();
        return std::any_of(seen.begin(), seen.end(),
                           [&](const RecordedRequest& r) { return r.target == target; });
    }
    void replyRegister(int status) {
        // A later call replaces the earlier reply. The body is the same for every status, so with
        // 500 the status alone makes the sign-in fail.
        server.on("POST", "/api/user/registerNew", [status](const RecordedRequest&) {
            return LoopbackReply::json(status, R"({"user":{"id":7,"name":"","token":"t7","country":"DE"}})");
        });
    }

    std::optional<testsupport::PackagedResources> resources;
    std::optional<eng::HeadlessApp> app;
    testsupport::RecordingHost host;
    // Holds a reference so that the splash can still be asked about its error after home has
    // replaced it.
    eng::RefPtr<SplashScene> splash;
};

} // namespace

TEST_F(SplashSceneNetTest, SocialPlayerSyncsFinishTimesAndFollowingThenGoesHome) {
    signIn("tok", 7, /*thirdParty=*/true);
    start();
    EXPECT_TRUE(requested("/api/levels/finished"));
    EXPECT_TRUE(requested("/api/user/following"));
    EXPECT_TRUE(requested("/api/levels/daily/archives"));
    EXPECT_FALSE(requested("/api/user/registerNew"));
    app->advance(SplashScene::kSignedInHomeDelay + 0.1);
    EXPECT_TRUE(homeIsShowing());
}

TEST_F(SplashSceneNetTest, DevicePlayerDoesNotSyncFinishTimes) {
    signIn("tok", 7, /*thirdParty=*/false);
    start();
    // The finish times are asked for with a third-party account only; the following list is asked
    // for with either kind.
    EXPECT_FALSE(requested("/api/levels/finished"));
    EXPECT_TRUE(requested("/api/user/following"));
}

TEST_F(SplashSceneNetTest, NewDeviceRetriesTheSignInAfterAServerError) {
    replyRegister(500);
    start();
    ASSERT_TRUE(splash->isErrorShown());
    EXPECT_TRUE(splash->getErrorLabel()->isVisible());
    EXPECT_FALSE(requested("/api/levels/daily/archives")) << "the daily archive waits for an account";

    // The new reply must be in place before the tap, since the retry sends its request once
    // kRetryDelay has passed.
    replyRegister(200);
    app->tap({375, 900});
    app->advance(SplashScene::kRetryDelay + 0.1);
    // The retry is a real request to the server, so moving the clock is not enough: its reply has
    // to be collected too.
    settle();
    EXPECT_TRUE(homeIsShowing());
    EXPECT_FALSE(splash->isErrorShown());
    EXPECT_TRUE(requested("/api/levels/daily/archives"));
}
