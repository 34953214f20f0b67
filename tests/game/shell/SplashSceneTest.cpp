/*
 * Follows the splash from its first frame to the home scene, with a sign-in that waits until the
 * test answers it. SetUp already runs the splash for one tick, so tests begin with the background
 * sheets still loading; finishLoading() brings them in, and only then does the splash sign in or,
 * for a signed-in player, begin its wait. From there tests answer the sign-in, touch the screen
 * and step the clock to just before and just after each delay.
 */
#include "game/shell/SplashScene.h"

#include "engine/nodes/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "game/base/StringTable.h"
#include "game/economy/KPQAd.h"
#include "game/pet/PetData.h"
#include "game/shell/HomeScene.h"
#include "game/ui/KPQButton.h"

#include "tests/support/ShellSceneFixture.h"

#include <algorithm>

using namespace game;

namespace {

struct SplashSceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        // A player who has met the dog: the splash goes home (the first run is tested below).
        PetData::load()->setName("Rex");
        splash = SplashScene::create();
        ASSERT_TRUE(splash);
        app->runScene(splash.get());
        app->tick();
    }
    // The background sheets arrive from the loader thread.
    void finishLoading() {
        app->runUntilIdle();
        // The tick after the loads lets the splash act on them; a test that needs a pending
        // sign-in must come through here first.
        app->tick();
    }
    void failSignIn() {
        finishLoading();
        // There is a sign-in to answer only once the sheets are loaded, which is why
        // finishLoading() comes first.
        ASSERT_TRUE(account.answer(false));
        app->tick();
    }
    // The running scene once a transition has ended, the transition's incoming scene before.
    eng::Scene* shownScene() const {
        eng::Scene* running = app->runningScene();
        if (auto* transition = dynamic_cast<eng::TransitionScene*>(running))
            return transition->getInScene();
        return running;
    }
    bool homeIsShowing() const { return dynamic_cast<HomeScene*>(shownScene()) != nullptr; }
    int eventCount(const std::string& name) const {
        auto events = host.events();
        return int(std::count(events.begin(), events.end(), name));
    }

    // Keeps the splash alive after home has replaced it, so that tests can still compare against
    // it.
    eng::RefPtr<SplashScene> splash;
};

} // namespace

TEST_F(SplashSceneTest, LoadsEverySheetBeforeSigningIn) {
    auto& frames = eng::SpriteFrameCache::getInstance();
    // These two sheets are there before finishLoading(), because the splash draws with them while
    // the others load.
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("res/splash.plist"));
    EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded("res/pet.plist"));
    EXPECT_EQ(splash->getRippleCount(), 3);
    finishLoading();
    EXPECT_EQ(splash->getLoadedCount(), SplashScene::kBackgroundSheetCount);
    for (const char* sheet : {"res/v2.plist", "res/pet2.plist", "res/flags.plist", "res/home.plist"})
        EXPECT_TRUE(frames.isSpriteFramesWithFileLoaded(sheet)) << sheet;
    // The later screens' sheets are named, their textures left until a sprite needs one.
    for (const char* sheet : {"res/shop.plist", "res/gallery.plist", "res/done.plist"})
        EXPECT_TRUE(frames.isSpriteFramesOnDemand(sheet)) << sheet;
    // On demand means that the frame can be found by name while its texture is not in the cache
    // yet.
    EXPECT_TRUE(frames.hasSpriteFrame("done/btn_continue.png"));
    EXPECT_EQ(eng::TextureCache::getInstance().getTextureForKey("res/done.png"), nullptr);
    EXPECT_EQ(account.signInCalls, 1);
    EXPECT_TRUE(splash->isSigningIn());
}

TEST_F(SplashSceneTest, FailedSignInShowsTheErrorAndSkip) {
    failSignIn();
    EXPECT_FALSE(splash->isSigningIn());
    EXPECT_TRUE(splash->isErrorShown());
    ASSERT_TRUE(splash->getErrorLabel());
    EXPECT_TRUE(splash->getErrorLabel()->isVisible());
    EXPECT_EQ(splash->getErrorLabel()->getString(), "Failed to connect internet\nClick to retry");
    EXPECT_TRUE(splash->getSkipButton()->isVisible());
    EXPECT_EQ(splash->getRippleCount(), 0);
    EXPECT_EQ(eventCount("Internet_failed"), 1);
    // Well past the one-second retry delay, so an automatic retry or departure would show here.
    app->advance(5.0);
    EXPECT_EQ(app->runningScene(), splash.get()) << "the error waits for the player";
}

TEST_F(SplashSceneTest, TouchAfterTheErrorRetriesOnceAfterASecond) {
    failSignIn();
    app->tap({100, 1000});
    EXPECT_FALSE(splash->getErrorLabel()->isVisible());
    EXPECT_FALSE(splash->getSkipButton()->isVisible());
    EXPECT_EQ(splash->getRippleCount(), 3);
    app->tap({100, 1000}); // a second touch before the retry changes nothing
    // The retry falls between 0.9 and 1.1 seconds after the touch. A count of 2 and not 3
    // afterwards shows that the second touch did not queue a retry of its own.
    app->advance(0.9);
    EXPECT_EQ(account.signInCalls, 1);
    app->advance(0.2);
    EXPECT_EQ(account.signInCalls, 2);
    EXPECT_EQ(splash->getRippleCount(), 3);

    app->tap({100, 1000}); // while signing in a touch does nothing
    app->advance(2.0);
    EXPECT_EQ(account.signInCalls, 2);

    ASSERT_TRUE(account.answer(true));
    app->tick();
    EXPECT_TRUE(homeIsShowing());
}

TEST_F(SplashSceneTest, TouchBeforeAnyErrorDoesNotSignInAgain) {
    finishLoading();
    app->tap({100, 1000});
    // Longer than the retry delay, so a retry wrongly started by the touch would have been
    // counted.
    app->advance(2.0);
    EXPECT_EQ(account.signInCalls, 1);
}

TEST_F(SplashSceneTest, SkipGoesHomeWithoutAnAccount) {
    failSignIn();
    tapNode(splash->getSkipButton());
    EXPECT_EQ(eventCount("Internet_failed_skip"), 1);
    // Once the transition is over the running scene is the home itself, so it is checked without
    // looking inside a transition.
    app->advance(SplashScene::kHomeTransitionSeconds + 0.1);
    EXPECT_TRUE(dynamic_cast<HomeScene*>(app->runningScene()));
    EXPECT_EQ(account.signInCalls, 1) << "the skip touch is not a retry";
}

TEST_F(SplashSceneTest, SignedInPlayerWaitsThreeSecondsThenGoesHome) {
    // Set before the loads finish, because that is when the splash decides between signing in and
    // waiting.
    account.signedIn = true;
    finishLoading();
    EXPECT_EQ(account.signInCalls, 0);
    // The two steps land 0.1 seconds before and 0.1 seconds after the end of the delay.
    app->advance(SplashScene::kSignedInHomeDelay - 0.1);
    EXPECT_FALSE(homeIsShowing());
    app->advance(0.2);
    EXPECT_TRUE(homeIsShowing());
}

TEST_F(SplashSceneTest, HomeReplacesTheSplashAndRunsTheLaunchWork) {
    finishLoading();
    ASSERT_TRUE(account.answer(true));
    app->tick();
    ASSERT_TRUE(homeIsShowing());
    EXPECT_EQ(dynamic_cast<eng::TransitionScene*>(app->runningScene())->getOutScene(), splash.get())
        << "the splash fades out over the home scene";
    // The launch work comes between 1.0 and 1.2 seconds after home begins to appear, not together
    // with the transition's start.
    app->advance(1.0);
    EXPECT_FALSE(KPQAd::isShowWhenReady());
    app->advance(0.2);
    EXPECT_TRUE(KPQAd::isShowWhenReady());
    EXPECT_TRUE(dynamic_cast<HomeScene*>(app->runningScene()));
    // The fixture still holds the splash here, so the sheet's release does not wait for the scene
    // object to be destroyed.
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance().isSpriteFramesWithFileLoaded("res/splash.plist"))
        << "the splash's own sheet is released with it";
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance().hasSpriteFrame("tab/ic_home_sel.png"));
}
