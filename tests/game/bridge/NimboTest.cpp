/*
 * Checks both directions of the bridge between the game and its host. Calls made through the nimbo
 * functions go to the installed host; here a RecordingHost, installed for as long as it lives,
 * notes them as names with text arguments and supplies the answers. In the other direction,
 * exported entry points run handlers kept in one shared HostCallbacks object. Host and handlers
 * are process-wide state, so a test that replaces them has to put the old ones back.
 */
#include "game/bridge/Nimbo.h"
#include "game/bridge/HostCallbacks.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

using testsupport::RecordingHost;
using Call = RecordingHost::Call;

TEST(Nimbo, ForwardsEveryCallToTheInstalledHostInOrder) {
    RecordingHost host;
    nimbo::onEvent("Game_Enter");
    nimbo::onEvent("Level_Like", "id", "42");
    nimbo::onEvent("Shop", {"item", "hint", "coins", "50"});
    nimbo::onScreenView("Home");
    nimbo::beginLevel(7);
    nimbo::finishLevel(7);
    nimbo::failLevel(8);
    // Arrives at the host as useItem, with 1 and 50 added after the name, as the expected list
    // shows.
    nimbo::useHint("hint");
    nimbo::openLink("https://tessaly.example/l/abc");
    nimbo::copyToClipboard("abc");
    nimbo::scheduleNotification(3, 3600, "Dog", "is hungry");
    nimbo::cancelNotification(3);
    nimbo::share(99, "Title", "Look", "/tmp/a.png", "https://tessaly.example/s/1");
    nimbo::showAd(2);
    nimbo::exit();
    // Numbers are recorded as text and a braced argument list is flattened behind the event name,
    // so the order of arguments is checked along with the order of calls.
    const std::vector<Call> expected{
        {"onEvent", {"Game_Enter"}},
        {"onEvent", {"Level_Like", "id", "42"}},
        {"onEvent", {"Shop", "item", "hint", "coins", "50"}},
        {"onScreenView", {"Home"}},
        {"beginLevel", {"7"}},
        {"finishLevel", {"7"}},
        {"failLevel", {"8"}},
        {"useItem", {"hint", "1", "50"}},
        {"openLink", {"https://tessaly.example/l/abc"}},
        {"copyToClipboard", {"abc"}},
        {"scheduleNotification", {"3", "3600", "Dog", "is hungry"}},
        {"cancelNotification", {"3"}},
        {"share", {"99", "Title", "Look", "/tmp/a.png", "https://tessaly.example/s/1"}},
        {"showAd", {"2"}},
        {"exit", {}},
    };
    EXPECT_EQ(host.calls(), expected);
    // events() keeps just the names given to onEvent; the screen view is left out.
    EXPECT_EQ(host.events(), (std::vector<std::string>{"Game_Enter", "Level_Like", "Shop"}));
}

TEST(Nimbo, AnswersComeFromTheHost) {
    RecordingHost host;
    host.setText("getCountry", "DE");
    host.setText("getIdfa", "id-1");
    host.setIntConfig("video_coins", 30);
    host.setZipEntry("builtin.dat", "17", {1, 2, 3});
    host.setAdReady(1, true);
    host.setSharePlatforms({1, 99});
    host.setBannerEnabled(true, 50.f);
    EXPECT_EQ(nimbo::getCountry(), "DE");
    EXPECT_EQ(nimbo::getIdfa(), "id-1");
    EXPECT_EQ(nimbo::getModel(), "");
    EXPECT_EQ(nimbo::getIntConfig("video_coins", 5), 30);
    EXPECT_EQ(nimbo::getIntConfig("unknown", 5), 5);
    EXPECT_EQ(nimbo::readZipEntry("builtin.dat", "17"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(nimbo::readZipEntry("builtin.dat", "18").empty());
    EXPECT_TRUE(nimbo::isAdReady(1));
    EXPECT_FALSE(nimbo::isAdReady(2));
    EXPECT_EQ(nimbo::getSharePlatforms(), (std::vector<int>{1, 99}));
    EXPECT_EQ(nimbo::getLoginPlatform(), 99);
    EXPECT_TRUE(nimbo::isBannerEnabled());
    EXPECT_FLOAT_EQ(nimbo::getBannerHeight(), 50.f);
    EXPECT_EQ(host.callsNamed("readZipEntry").size(), 2u);
}

TEST(Nimbo, WithoutAHostCallsDoNothingAndAnswerEmpty) {
    // The checks below are EXPECTs, which don't leave the test when they fail, so a failed one
    // still lets the previous host be put back.
    nimbo::HostInterface* previous = nimbo::getHost();
    nimbo::setHost(nullptr);
    nimbo::onEvent("ignored");
    EXPECT_EQ(nimbo::getCountry(), "");
    EXPECT_EQ(nimbo::getIntConfig("k", 9), 9);
    EXPECT_TRUE(nimbo::readZipEntry("builtin.dat", "index").empty());
    EXPECT_FALSE(nimbo::isAdReady(1));
    EXPECT_EQ(nimbo::getLoginPlatform(), 99);
    nimbo::setHost(previous);
}

TEST(Nimbo, RecordingHostPutsThePreviousHostBack) {
    RecordingHost outer;
    {
        RecordingHost inner;
        nimbo::onEvent("inner");
        EXPECT_EQ(inner.events(), std::vector<std::string>{"inner"});
    }
    nimbo::onEvent("outer");
    // The list holds no "inner": the outer host was out of the way during the block and came back
    // when the inner one was destroyed.
    EXPECT_EQ(outer.events(), std::vector<std::string>{"outer"});
}

TEST(HostCallbacks, EntryPointsReachTheInstalledHandlers) {
    auto& callbacks = nimbo::HostCallbacks::shared();
    // shared() gives a reference, so the old handlers have to be copied out before the next line
    // clears them.
    const nimbo::HostCallbacks game = callbacks; // the game's own, put back at the end
    callbacks = nimbo::HostCallbacks();
    std::vector<std::string> seen;
    callbacks.onFacebookRsp = [&](auto& uid, auto& business, auto& access, auto& name, auto& avatar) {
        seen.push_back("fb " + uid + " " + business + " " + access + " " + name + " " + avatar);
    };
    callbacks.onQQRsp = [&](auto& uid, auto& access, auto& name, auto& avatar) {
        seen.push_back("qq " + uid + " " + access + " " + name + " " + avatar);
    };
    callbacks.openUrl = [&](auto& url) { seen.push_back("url " + url); };
    callbacks.onRewardAdCompleted = [&](int kind) { seen.push_back("done " + std::to_string(kind)); };

    // The first argument picks the handler: 1 reaches onFacebookRsp, 10 reaches onQQRsp without
    // the business value, and 5 reaches neither.
    Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(1, "u", "b", "a", "n", "p");
    // The null avatar arrives as an empty string, hence the trailing space in "qq u a n ".
    Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(10, "u", "b", "a", "n", nullptr);
    Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(5, "u", "b", "a", "n", "p");
    Java_com_kpqplay_nimbo_Nimbo_onFacebookRsp("u2", "", "a2", "n2", "p2");
    Java_com_kpqplay_nimbo_Nimbo_openUrl("kpqplay://cobalith/edit");
    Java_com_kpqplay_nimbo_Nimbo_onQRScanResult("https://tessaly.example/s/1");
    Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(2);
    Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(2); // no handler: dropped
    // Eight calls leave six entries, as login kind 5 and the failed ad add none. The double space
    // after u2 is the empty business value.
    EXPECT_EQ(seen, (std::vector<std::string>{"fb u b a n p", "qq u a n ", "fb u2  a2 n2 p2",
                                              "url kpqplay://cobalith/edit",
                                              "url https://tessaly.example/s/1", "done 2"}));

    // With no handler installed the two queries fall back to false and -1.
    EXPECT_FALSE(Java_com_kpqplay_nimbo_Nimbo_isAdEnabled());
    EXPECT_EQ(Java_com_kpqplay_nimbo_Nimbo_getUserAge(), -1);
    callbacks.isAdEnabled = [] { return true; };
    callbacks.getUserAge = [] { return 12; };
    EXPECT_TRUE(Java_com_kpqplay_nimbo_Nimbo_isAdEnabled());
    EXPECT_EQ(Java_com_kpqplay_nimbo_Nimbo_getUserAge(), 12);
    // The handlers capture the local list by reference and must not stay installed after the test
    // returns.
    callbacks = game;
}
