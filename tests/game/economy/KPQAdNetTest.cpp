/*
 * Sends the house advertisement's login to a loopback server and checks both the request and what
 * is kept of the reply. The guid file links the launches: without it the request describes the
 * device, with it the guid goes into a header and the body shrinks. The advertisement itself is
 * held in memory and vanishes on reset. Requests run asynchronously, so a test must finish them
 * before it looks at results.
 */
#include "game/economy/KPQAd.h"

#include "engine/platform/FileUtils.h"
#include "game/base/BuildConfig.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"

#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// The house advertisement against a scripted promotion server at "/promo".
class KPQAdNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        previousUrl_ = nimbo::BuildConfig::shared().promotionServerUrl;
        // The address must point at the loopback server before the first load, or the login would
        // go to the configured one.
        nimbo::BuildConfig::shared().promotionServerUrl = server.url("/promo/");
        KPQAd::reset();
        host.setText("getModel", "Pixel 9");
        host.setText("getVersion", "2.1");
        host.setText("getBuild", "210");
    }
    void TearDown() override {
        // Requests are finished first, so that no late reply can store an advertisement after the
        // reset or meet the restored address.
        finishRequests();
        KPQAd::reset();
        nimbo::BuildConfig::shared().promotionServerUrl = previousUrl_;
        GameServerFixture::TearDown();
    }
    void replyLogin(int status, const std::string& body) {
        // Status and body are captured by value because the handler runs when a request arrives,
        // after this call has returned.
        server.on("POST", "/promo/api/login",
                  [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
    }
    // Loads as a new launch would: nothing of the last run is left in memory.
    RecordedRequest launch() {
        KPQAd::reset();
        // The server's list grows through the whole test, so one launch is measured as one more
        // entry than before.
        size_t before = server.requests().size();
        KPQAd::load();
        finishRequests();
        auto seen = server.requests();
        EXPECT_EQ(seen.size(), before + 1);
        return seen.back();
    }
    std::string guidFile() const {
        // The marker tells an absent or unreadable file from one that exists but is empty.
        return eng::FileUtils::getInstance().readText(pathOf(KPQAd::kGuidFile)).value_or("<missing>");
    }

    testsupport::RecordingHost host;
    std::string previousUrl_;
};

} // namespace

TEST_F(KPQAdNetTest, ANewDeviceRegistersThenLogsInWithItsGuid) {
    replyLogin(200, R"({"guid":"g-1","ad":{"id":4,"img":"http://x/a.png","url":"http://x/game"}})");
    RecordedRequest first = launch();
    EXPECT_FALSE(first.hasHeader("X-KPQ-GUID"));
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    json body = json::parse(first.body);
    EXPECT_EQ(body["platform"], 1);
    EXPECT_EQ(body["model"], "Pixel 9");
    EXPECT_EQ(body["build"], "210");
    EXPECT_TRUE(body.contains("idfa") && body.contains("pkg") && body.contains("ch") && body.contains("os"));
    EXPECT_EQ(guidFile(), "g-1");
    ASSERT_TRUE(KPQAd::getCurrent());
    EXPECT_EQ(KPQAd::getCurrent()->id, 4);
    EXPECT_EQ(KPQAd::getCurrent()->img, "http://x/a.png");
    EXPECT_EQ(KPQAd::getCurrent()->url, "http://x/game");

    // A reply without a guid or an advertisement, so the header of the second login has to come
    // from the first reply.
    replyLogin(200, R"({})");
    Settings::setLang(kLanguageChinese);
    RecordedRequest second = launch();
    EXPECT_EQ(second.header("X-KPQ-GUID"), "g-1") << "the guid comes back from its file";
    // Comparing the whole object also proves that the device fields of the first login, such as
    // model and platform, are no longer sent.
    EXPECT_EQ(json::parse(second.body), (json{{"version", "2.1"}, {"build", "210"}, {"lang", "zh"}}));
}

TEST_F(KPQAdNetTest, AnUnknownGuidIsForgottenSoTheNextLaunchRegistersAgain) {
    // Written straight to the file; launch resets the memory, so the header can only come from
    // there.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeText(pathOf(KPQAd::kGuidFile), "stale"));
    replyLogin(401, R"({"error":"unknown_device"})");
    EXPECT_EQ(launch().header("X-KPQ-GUID"), "stale");
    EXPECT_EQ(guidFile(), "<missing>");
    EXPECT_FALSE(KPQAd::getCurrent());

    replyLogin(200, R"({"guid":"fresh"})");
    EXPECT_FALSE(launch().hasHeader("X-KPQ-GUID"));
    EXPECT_EQ(guidFile(), "fresh");
}

TEST_F(KPQAdNetTest, FailuresLeaveNoAdvertisementAndAreNotRetried) {
    // The first reply fails by its status although its body is valid JSON, the second by its body
    // although its status is 200.
    for (auto [status, body] : {std::pair<int, const char*>{500, "{}"}, {200, "<html>"}}) {
        replyLogin(status, body);
        launch();
        EXPECT_FALSE(KPQAd::getCurrent()) << status;
        // A second load without a reset, as within one run, must send nothing. Two replies with
        // two loads each make 2 requests, not 4.
        KPQAd::load();
        finishRequests();
    }
    EXPECT_EQ(server.requests().size(), 2u) << "one login per launch";
}
