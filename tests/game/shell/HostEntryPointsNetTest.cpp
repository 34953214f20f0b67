// Every call of the host into the game, through its exported entry point, reaches the game's own
// listener as start-up connects them (installGameWiring): the test installs no handler of its own and
// looks at what the game does — requests to a scripted game server, the managers' state, the screen.
#include "game/base/BuildConfig.h"
#include "game/base/StringTable.h"
#include "game/bridge/HostCallbacks.h"
#include "game/economy/AdManager.h"
#include "game/economy/HintStore.h"
#include "game/library/LevelManager.h"
#include "game/library/UrlManager.h"
#include "game/online/AccountManager.h"
#include "game/online/PushManager.h"
#include "game/pet/PetData.h"
#include "game/shell/GameWiring.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// Runs the wired game headless against the scripted server. SetUp connects the callbacks and
// resets the shared managers, and the tests then call the exported functions directly.
// finishRequests comes before each look at the server's log, and the two helpers below read that
// log.
class HostEntryPointsNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // Suites that script the callbacks themselves may have run before: connect the game again.
        installGameWiring();
        auto& config = nimbo::BuildConfig::shared();
        // The build configuration is shared by the whole process, so the old address is kept and
        // put back in TearDown. Links to the address set here count as the game's own.
        previousSite_ = config.webSiteUrl;
        config.webSiteUrl = "https://tessaly.example/";
        // These managers outlive a test. Without the resets and unloads, a waiting link, a push
        // message or a pet from another test would change what happens here.
        UrlManager::getInstance().reset();
        PushManager::getInstance().reset();
        LevelManager::unload();
        PetData::unload();
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        // Toasts and waiting dialogs need a running scene to appear on; an empty one is enough,
        // and its tick completes the start.
        app_.runScene(eng::Scene::create());
        app_.tick();
        // Both bind routes answer with the same signed-in user, so the tests tell the providers
        // apart by the path and body of the request, not by the result.
        server.on("POST", "/api/user/bindFacebook", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"user": {"id": 7, "token": "tok", "name": "Ann"}})");
        });
        server.on("POST", "/api/user/bindQQ", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"user": {"id": 7, "token": "tok", "name": "Ann"}})");
        });
        server.on("POST", "/api/device/register", [](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });
        server.on("GET", "/api/user/code/XY", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"id": 12, "name": "Bo"})");
        });
        // A 404 is enough, because the link test only checks that the level was asked for and not
        // that it opens.
        server.on("GET", "/api/levels/100321", [](const RecordedRequest&) {
            return LoopbackReply::json(404, R"({"error": "not_found"})");
        });
    }
    void TearDown() override {
        // Requests still running are finished first, while the managers and the server that their
        // answers need are still in place. The advance then lets what those answers started on the
        // screen run on before the resets.
        finishRequests();
        app_.advance(1.0);
        UrlManager::getInstance().reset();
        PushManager::getInstance().reset();
        nimbo::BuildConfig::shared().webSiteUrl = previousSite_;
        LevelManager::unload();
        PetData::unload();
        GameServerFixture::TearDown();
    }
    // Gives "METHOD path" for each request in the order the server logged them, so a test can
    // check the sequence as well as the calls.
    std::vector<std::string> requested() const {
        std::vector<std::string> seen;
        for (const RecordedRequest& request : server.requests())
            seen.push_back(request.method + " " + request.path);
        return seen;
    }
    // Each match replaces the one before, so the latest request for the path is returned, or
    // nothing if there was none.
    std::optional<RecordedRequest> last(const std::string& path) const {
        std::optional<RecordedRequest> found;
        for (const RecordedRequest& request : server.requests())
            if (request.path == path)
                found = request;
        return found;
    }
    std::string toastText() const { return testsupport::toastText(app_.runningScene()); }

    // Mutable so that the const toastText can ask the app for its running scene.
    mutable eng::HeadlessApp app_;
    testsupport::RecordingHost host_;
    std::string previousSite_;
    testsupport::SavedSearchPaths searchPaths_;
};

} // namespace

TEST_F(HostEntryPointsNetTest, LogInAnswersReachTheAccountManager) {
    signIn("tok", 7);
    AccountManager::unload();
    // The first number selects the provider: 1 leads to the Facebook bind and 10 to the QQ bind.
    // onFacebookRsp carries no such number and binds to Facebook directly.
    Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(1, "fb-1", "biz", "acc", "Ann", "https://a/p.png");
    // Each answer is finished before the next one is sent, so the three binds reach the server in
    // a fixed order.
    finishRequests();
    // The picture address is null here and empty in the next call; both must still lead to a bind
    // request.
    Java_com_kpqplay_nimbo_Nimbo_onLoginRsp(10, "qq-1", "ignored", "qq-acc", "Ann", nullptr);
    finishRequests();
    Java_com_kpqplay_nimbo_Nimbo_onFacebookRsp("fb-2", "biz2", "acc2", "Ann", "");
    finishRequests();
    std::vector<std::string> binds;
    std::vector<nlohmann::json> bodies;
    for (const RecordedRequest& request : server.requests())
        if (request.path == "/api/user/bindFacebook" || request.path == "/api/user/bindQQ") {
            binds.push_back(request.path);
            bodies.push_back(nlohmann::json::parse(request.body));
        }
    // Must be an ASSERT: the lines below index bodies up to 2, which is valid only when all three
    // binds arrived.
    ASSERT_EQ(binds, (std::vector<std::string>{"/api/user/bindFacebook", "/api/user/bindQQ",
                                               "/api/user/bindFacebook"}));
    EXPECT_EQ(bodies[0]["uid"], "fb-1");
    // Facebook sends the third argument on as businessToken, while QQ sends the fourth as
    // accessToken.
    EXPECT_EQ(bodies[0]["businessToken"], "biz");
    EXPECT_EQ(bodies[1]["uid"], "qq-1");
    EXPECT_EQ(bodies[1]["accessToken"], "qq-acc");
    EXPECT_EQ(bodies[2]["uid"], "fb-2");
    EXPECT_TRUE(AccountManager::getInstance()->isSignInBy3rdParty()) << "the answer signed the player in";
}

TEST_F(HostEntryPointsNetTest, LinksAndPushMessagesWaitForTheGameThenOpen) {
    // Before the home scene: the latest link and the latest message wait.
    Java_com_kpqplay_nimbo_Nimbo_openUrl("https://tessaly.example/share?code=AB");
    Java_com_kpqplay_nimbo_Nimbo_onQRScanResult("https://tessaly.example/invite?user=XY");
    EXPECT_EQ(UrlManager::getInstance().getPendingUrl(), "https://tessaly.example/invite?user=XY");
    // The id in the message becomes part of the path requested later, /api/levels/100321.
    Java_com_kpqplay_nimbo_Nimbo_showPushMessage(R"({"type": "Help_Finished", "id": 100321, "time": 40})");
    EXPECT_TRUE(UrlManager::getInstance().hasPendingUrl());
    finishRequests();
    EXPECT_TRUE(server.requests().empty()) << "nothing is opened before the game is ready";

    // Ready: the push message is handled (a help-done notice loads its level), the link stays.
    EXPECT_TRUE(UrlManager::getInstance().openPendingUrl());
    // The scanned link was not opened along with the message: the level is the only request, with
    // no lookup of player XY.
    finishRequests();
    EXPECT_EQ(requested(), std::vector<std::string>{"GET /api/levels/100321"});

    // From now on links open at once: the scanned invitation looks its player up.
    Java_com_kpqplay_nimbo_Nimbo_onQRScanResult("https://tessaly.example/invite?user=XY");
    EXPECT_TRUE(WaitingDialog::isShowing());
    finishRequests();
    const std::vector<std::string> seen = requested();
    // Only a lower bound, since the opened page may send more requests. Entry 0 is still the level
    // request from the push message, so the new ones start at 1.
    ASSERT_GE(seen.size(), 3u);
    // The lookup answers with id 12, and that id forms the path of the next request, so the second
    // path proves that the answer was used.
    EXPECT_EQ(seen[1], "GET /api/user/code/XY");
    EXPECT_EQ(seen[2], "GET /api/user/12/levels") << "the inviting player's page opened";
    // A foreign link goes to the browser.
    Java_com_kpqplay_nimbo_Nimbo_openUrl("https://elsewhere.example/share?code=AB");
    EXPECT_EQ(host_.callsNamed("openLink").size(), 1u);
}

TEST_F(HostEntryPointsNetTest, PushTokensAreRegisteredForTheAccount) {
    signIn("tok", 7);
    // Makes the account manager load again after signIn, so the token in the request header below
    // comes from the stored sign-in.
    AccountManager::unload();
    Java_com_kpqplay_nimbo_Nimbo_registerPushToken("device-token");
    finishRequests();
    std::optional<RecordedRequest> request = last("/api/device/register");
    ASSERT_TRUE(request);
    // The whole body is compared, so an extra field would fail the test as well as a missing one.
    EXPECT_EQ(nlohmann::json::parse(request->body), (nlohmann::json{{"token", "device-token"}, {"plat", 1}}));
    EXPECT_EQ(request->header("X-KPQ-SESSION-TOKEN"), "tok");
}

TEST_F(HostEntryPointsNetTest, QuestionsAreAnsweredByTheGame) {
    EXPECT_EQ(Java_com_kpqplay_nimbo_Nimbo_isAdEnabled(), AdManager::getInstance().isEnabled());
    // The pet has no name yet: the account manager says -2, not the bridge's fallback of -1.
    ASSERT_FALSE(PetData::load()->hasName());
    // Any other value would not show who answered: -1 could come from the bridge with no listener
    // connected, while -2 comes from the account manager itself.
    EXPECT_EQ(Java_com_kpqplay_nimbo_Nimbo_getUserAge(), -2);
    EXPECT_EQ(Java_com_kpqplay_nimbo_Nimbo_getUserAge(), AccountManager::getInstance()->getUserAge());
}

TEST_F(HostEntryPointsNetTest, RewardedVideoCallbacksReachTheAdManager) {
    AdManager& ads = AdManager::getInstance();
    // A video the game asked for, with the host's callbacks freshly reset by some other code: the game's
    // wiring still routes them.
    installGameWiring();
    // The hint count carries over from earlier play in the process, so the test compares with this
    // value and not with a fixed number.
    const int before = HintStore::getInstance().getHints();
    ads.show(4); // the hint video
    ASSERT_TRUE(ads.isPlaying());
    Java_com_kpqplay_ad_AdProvider_onRewardAdStarted(4);
    Java_com_kpqplay_ad_AdProvider_onRewardAdCompleted(4);
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(4);
    EXPECT_FALSE(ads.isPlaying());
    EXPECT_EQ(HintStore::getInstance().getHints(), before + 1) << "a completed hint video gives a hint";

    ads.show(4);
    // A failure ends the playing state without a close callback, and no hint is given, so the
    // count stays at the one earned by the first video.
    Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(4);
    EXPECT_FALSE(ads.isPlaying());
    EXPECT_EQ(HintStore::getInstance().getHints(), before + 1);
}

TEST_F(HostEntryPointsNetTest, AFileDroppedOutsideTheEditorIsExplained) {
    Java_com_kpqplay_nimbo_Nimbo_onFileDropped("/tmp/picture.png");
    EXPECT_EQ(toastText(), L_STR(710));
}
