/*
 * Plays the desktop host's simulated rewarded videos on a headless engine and checks what the game
 * gets from them. The fixture installs a DesktopHost behind the nimbo calls; a request made
 * through AdManager or nimbo::showAd is answered on a later frame through the shared
 * HostCallbacks. Tests therefore move time with tick and advance before they look at the card, the
 * coins or the callbacks. The last test covers how the simulator's mode is read from two
 * configuration files.
 */
#include "host/desktop/DesktopConfig.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/VideoCard.h"

#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/bridge/HostCallbacks.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"

#include "tests/support/GameStorageFixture.h"
#include "tests/support/RewardRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using desktop::RewardedVideoSimulator;
using desktop::VideoCard;
using Mode = RewardedVideoSimulator::Mode;

namespace {

// The desktop host's simulated videos on the headless engine, with the game's video manager answering.
class RewardedVideoSimulatorTest : public testsupport::GameStorageFixture {
protected:
    // The scene has to be running before a video is asked for, because the card becomes a child of
    // the running scene.
    void SetUp() override {
        GameStorageFixture::SetUp();
        app.emplace();
        eng::FileUtils::getInstance().setWritablePath(dir_.str());
        app->runScene(eng::Scene::create());
        app->tick();
        host.emplace(dir_.str(), nimbo::BuildConfig(), false);
        nimbo::setHost(&*host);
    }
    // Undone in reverse: the shared callbacks may still point into this fixture, so the game's own
    // go back first, and the host is unset before it is destroyed.
    void TearDown() override {
        nimbo::HostCallbacks::shared() = game_;
        nimbo::setHost(nullptr);
        host.reset();
        app.reset();
        GameStorageFixture::TearDown();
    }
    // The host's callbacks as they arrive, recorded as letters: s started, c completed, x closed,
    // f failed.
    const std::string& recordCallbacks() {
        // Returns a reference to the live string, so a caller sees letters added later; calling
        // again empties that same string.
        seen_.clear();
        auto& callbacks = nimbo::HostCallbacks::shared();
        callbacks.onRewardAdStarted = [this](int) { seen_ += 's'; };
        callbacks.onRewardAdCompleted = [this](int) { seen_ += 'c'; };
        callbacks.onRewardAdClosed = [this](int) { seen_ += 'x'; };
        callbacks.onRewardAdFailed = [this](int) { seen_ += 'f'; };
        return seen_;
    }
    VideoCard* card() { return host->videos().getCard(); }
    int coins() const { return game::CoinManager::shared().getCoins(); }

    std::optional<eng::HeadlessApp> app;
    // A copy made while the fixture is constructed, before a test can put recorders in place.
    const nimbo::HostCallbacks game_ = nimbo::HostCallbacks::shared(); // the game's own, put back after
    std::optional<desktop::DesktopHost> host;
    testsupport::RewardRecorder rewards;

private:
    std::string seen_;
};

} // namespace

TEST_F(RewardedVideoSimulatorTest, AVideoWatchedToTheEndGrantsItsRewardOnce) {
    const int before = coins();
    game::AdManager::getInstance().show(game::kAdCoins);
    EXPECT_EQ(card(), nullptr) << "the kit answers on the next frame";
    app->tick();
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->getParent(), app->runningScene());
    EXPECT_EQ(card()->getSecondsLeft(), 5);
    app->advance(2.0);
    EXPECT_EQ(card()->getSecondsLeft(), 3);
    EXPECT_FALSE(card()->isWatched());
    // Now 5.1 seconds in: past the five-second video, but still within the time the card lingers.
    app->advance(3.1);
    ASSERT_NE(card(), nullptr) << "the card stays a moment after the end";
    EXPECT_TRUE(card()->isWatched());
    EXPECT_EQ(coins(), before) << "granted when the video closes";
    app->advance(VideoCard::kLinger + 0.1);
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(coins(), before + 50);
    EXPECT_EQ(rewards.shown.size(), 1u);
    // Time enough for a second grant to show up, if closing had left one pending.
    app->advance(10.0);
    EXPECT_EQ(coins(), before + 50);
}

TEST_F(RewardedVideoSimulatorTest, ClosingEarlyOrTheBackKeyGivesNothing) {
    const int before = coins();
    // The second pass also shows that a video closed early does not block the next one.
    for (bool backKey : {false, true}) {
        game::AdManager::getInstance().show(game::kAdCoins);
        app->tick();
        ASSERT_NE(card(), nullptr);
        app->advance(4.0);
        if (backKey)
            app->pressBack();
        else
            app->tap(card()->getCloseButtonCenter());
        app->tick();
        EXPECT_EQ(card(), nullptr) << backKey;
        EXPECT_FALSE(game::AdManager::getInstance().isPlaying());
        // Four seconds plus three passes the five-second mark, so a reward still running on the
        // old timer would be caught.
        app->advance(3.0);
    }
    EXPECT_EQ(coins(), before);
    EXPECT_TRUE(rewards.shown.empty());
}

TEST_F(RewardedVideoSimulatorTest, EachModeAnswersInTheOrderAKitWould) {
    struct Case {
        Mode mode;
        bool ready;
        const char* callbacks;
    };
    // Being ready promises nothing: kFail reports an ad as ready and then fails, while
    // kUnavailable says no at once and still answers with a failure.
    for (Case c : {Case{Mode::kAvailable, true, "scx"}, Case{Mode::kUnavailable, false, "f"},
                   Case{Mode::kFail, true, "f"}}) {
        host->setVideoMode(c.mode);
        const std::string& seen = recordCallbacks();
        EXPECT_EQ(nimbo::isAdReady(8), c.ready) << RewardedVideoSimulator::modeName(c.mode);
        nimbo::showAd(8);
        EXPECT_EQ(seen, "") << "nothing inside the call";
        // Waits out a whole video in every mode, so a stray extra callback after f would show as
        // well.
        app->advance(VideoCard::kDuration + VideoCard::kLinger + 0.5);
        EXPECT_EQ(seen, c.callbacks) << RewardedVideoSimulator::modeName(c.mode);
        EXPECT_EQ(card(), nullptr);
    }
    // A second request while a video plays fails; the one on screen goes on.
    host->setVideoMode(Mode::kAvailable);
    const std::string& seen = recordCallbacks();
    nimbo::showAd(8);
    app->tick();
    nimbo::showAd(8);
    app->tick();
    // The s is from the first request and the f from the second; no x, so the first video was not
    // closed.
    EXPECT_EQ(seen, "sf");
    ASSERT_NE(card(), nullptr);
}

TEST_F(RewardedVideoSimulatorTest, TheSettingComesFromTheConfigurationFiles) {
    auto& files = eng::FileUtils::getInstance();
    const std::string packaged = pathOf("config.json");
    const std::string user = pathOf("tessaly.json");
    struct Case {
        const char* packaged;
        const char* user;
        Mode mode;
    };
    // A valid user setting beats the packaged one. An unknown word in the user file falls back to
    // the packaged value, here kUnavailable, and with nothing usable in either file the mode is
    // kAvailable.
    for (Case c : {Case{"{}", nullptr, Mode::kAvailable},
                   Case{R"({"rewardedVideos":"fail"})", nullptr, Mode::kFail},
                   Case{R"({"rewardedVideos":"fail"})", R"({"rewardedVideos":"unavailable"})", Mode::kUnavailable},
                   Case{R"({"rewardedVideos":"unavailable"})", R"({"rewardedVideos":"sometimes"})", Mode::kUnavailable},
                   Case{"{}", R"({"rewardedVideos":3})", Mode::kAvailable}, Case{"{}", "not json", Mode::kAvailable}}) {
        ASSERT_TRUE(files.writeText(packaged, c.packaged));
        // Clears the previous case's file, so that a null user entry really means no file.
        files.remove(user);
        if (c.user) {
            ASSERT_TRUE(files.writeText(user, c.user));
        }
        EXPECT_EQ(desktop::DesktopConfig::loadVideoMode(packaged, user), c.mode)
            << c.packaged << " / " << (c.user ? c.user : "-");
    }
}
