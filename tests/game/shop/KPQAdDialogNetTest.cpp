/*
 * Runs the house advertisement against a loopback server and compares what the player sees with
 * what the server was asked. A test scripts the login reply, calls KPQAd::load(), asks for the
 * dialog with showIfReady() before or after the picture arrives, and lets finish() settle requests
 * and frames before it looks at the scene. The evidence comes from the server's request log, the
 * host's recorded calls and the running scene's children. KPQAd keeps its state between calls, so
 * the fixture resets it around each test, and a test that loads several advertisements resets it
 * in between.
 */
#include "game/shop/KPQAdDialog.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "game/base/BuildConfig.h"
#include "game/economy/KPQAd.h"
#include "game/shop/AdImageView.h"
#include "game/ui/KPQButton.h"

#include "tests/support/GameServerFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SavedSearchPaths.h"
#include "tests/support/ShellSceneFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using nlohmann::json;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

// The house advertisement from a scripted promotion server at "/promo" to the dialog on screen.
class KPQAdDialogNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        searchPaths_.use();
        app.emplace();
        auto& frames = eng::SpriteFrameCache::getInstance();
        frames.addSpriteFramesWithFile("res/v2.plist");
        frames.addSpriteFramesWithFile("res/shop.plist");
        app->runScene(eng::Scene::create());
        app->tick();
        // BuildConfig is shared by the whole process, so the old address is kept here and put back
        // in TearDown().
        previousUrl_ = nimbo::BuildConfig::shared().promotionServerUrl;
        nimbo::BuildConfig::shared().promotionServerUrl = server.url("/promo/");
        KPQAd::reset();
        // The handler reads picture_ when a request comes in, not when it is registered, so it may
        // be set up before picture_ is filled at the end of SetUp().
        server.on("GET", "/img/ad.png", [this](const RecordedRequest&) {
            LoopbackReply reply;
            reply.headers = {{"Content-Type", "image/png"}};
            reply.body = picture_;
            return reply;
        });
        server.on("POST", "/promo/api/event", [](const RecordedRequest&) { return LoopbackReply::json(200, "{}"); });
        picture_ = makePicture();
    }
    void TearDown() override {
        // Outstanding requests are settled first, while the app that finish() drives and the
        // members the handlers use still exist.
        finish();
        KPQAd::reset();
        nimbo::BuildConfig::shared().promotionServerUrl = previousUrl_;
        app.reset();
        GameServerFixture::TearDown();
    }
    // A 300 x 200 picture, opaque but for its transparent left quarter.
    std::string makePicture() {
        std::vector<uint8_t> pixels(300 * 200 * 4);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x) {
                // Four bytes a pixel, row by row: x = 75, y = 1 starts at byte (300 + 75) * 4 =
                // 1500, the first opaque pixel of the second row.
                uint8_t* p = &pixels[(size_t(y) * 300 + size_t(x)) * 4];
                p[0] = 0x30, p[1] = 0xAA, p[2] = 0xFF, p[3] = x < 75 ? 0 : 255;
            }
        // The image is encoded by saving it to a scratch file, whose bytes are then read back to
        // serve as the reply's body.
        const std::string path = scratch_.str() + "ad.png";
        EXPECT_TRUE(eng::Image(300, 200, std::move(pixels)).save(path, eng::Image::Format::kPNG));
        return eng::FileUtils::getInstance().readText(path).value_or("");
    }
    void replyLogin(const json& reply) {
        // The text is copied into the handler, which answers long after the caller's json is gone.
        const std::string body = reply.dump();
        server.on("POST", "/promo/api/login", [body](const RecordedRequest&) { return LoopbackReply::json(200, body); });
    }
    // The id 4 comes back in the event names, as in "_ad_impression_4", and the guid in the
    // X-KPQ-GUID header, so tests can match reports to this advertisement.
    json ad(const std::string& link, const std::string& picture = "/img/ad.png") const {
        return {{"guid", "g-1"}, {"ad", {{"id", 4}, {"img", server.url(picture)}, {"url", link}}}};
    }
    void finish() {
        // One answer can lead to the next request: the login to the picture, the picture to the
        // impression report. Each round completes what is pending and gives the app time to react,
        // so a longer chain would need more rounds.
        for (int i = 0; i < 3; ++i) {
            finishRequests();
            app->runUntilIdle();
            app->advance(0.2);
        }
    }
    // Looks at the scene's direct children and passes over a dialog that is already dismissed but
    // still attached. Gives null when there is none.
    KPQAdDialog* dialogOnScreen() const {
        for (const auto& child : app->runningScene()->getChildren())
            if (auto* dialog = dynamic_cast<KPQAdDialog*>(child.get()); dialog && !dialog->isDismissed())
                return dialog;
        return nullptr;
    }
    std::vector<std::string> eventsPosted() const {
        std::vector<std::string> events;
        for (const RecordedRequest& request : server.requests())
            if (request.path == "/promo/api/event")
                events.push_back(json::parse(request.body).value("event", ""));
        return events;
    }
    size_t picturesAsked() const {
        size_t count = 0;
        // rfind with position 0 tests for a prefix, and the result adds 0 or 1. Requests are
        // counted whether or not the picture exists.
        for (const RecordedRequest& request : server.requests())
            count += request.path.rfind("/img/", 0) == 0;
        return count;
    }

    // Optional, so that it is built after the base fixture and the search paths are ready, and
    // destroyed before the base is torn down.
    std::optional<eng::HeadlessApp> app;
    testsupport::RecordingHost host;

private:
    testsupport::SavedSearchPaths searchPaths_;
    std::string previousUrl_;
    testsupport::TempDir scratch_;
    std::string picture_;
};

} // namespace

TEST_F(KPQAdDialogNetTest, WithoutAnAdvertisementNothingIsShown) {
    replyLogin({{"guid", "g-1"}});
    KPQAd::load();
    KPQAd::showIfReady();
    finish();
    EXPECT_EQ(dialogOnScreen(), nullptr);
    EXPECT_EQ(picturesAsked(), 0u);
    EXPECT_TRUE(eventsPosted().empty());
}

TEST_F(KPQAdDialogNetTest, TheAdvertisementShowsOnceItsPictureArrivesAndReportsWhatThePlayerDoes) {
    replyLogin(ad("https://tessaly.example/more"));
    KPQAd::load();
    KPQAd::showIfReady(); // at launch, before the picture is there
    EXPECT_EQ(dialogOnScreen(), nullptr);
    // There is no second showIfReady(): the early request is remembered and fulfilled when the
    // picture arrives.
    finish();
    eng::RefPtr<KPQAdDialog> dialog(dialogOnScreen()); // kept past its dismissal
    ASSERT_TRUE(dialog);
    EXPECT_EQ(picturesAsked(), 1u);
    EXPECT_EQ(dialog->getImage()->getContentSize(), (eng::Size{300.f, 200.f}));
    EXPECT_EQ(eventsPosted(), std::vector<std::string>{"_ad_impression_4"});
    RecordedRequest impression = server.requests().back();
    EXPECT_EQ(impression.header("X-KPQ-GUID"), "g-1");

    // A press on the picture highlights it while held, then opens the link and reports the click.
    const eng::Vec2 middle = dialog->getImage()->convertToWorldSpace({150.f, 100.f});
    // Press and release are sent separately, with a tick after each, because the highlight can be
    // observed only between them.
    app->touchDown(middle);
    app->tick();
    EXPECT_TRUE(dialog->getImage()->isHighlightShown());
    app->touchUp(middle);
    app->tick();
    EXPECT_FALSE(dialog->getImage()->isHighlightShown());
    finish();
    ASSERT_EQ(host.callsNamed("openLink").size(), 1u);
    EXPECT_EQ(host.callsNamed("openLink")[0].args, std::vector<std::string>{"https://tessaly.example/more"});
    EXPECT_EQ(eventsPosted(), (std::vector<std::string>{"_ad_impression_4", "_ad_click_4"}));

    testsupport::tapNode(*app, dialog->getCloseButton());
    app->advance(0.5);
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(host.callsNamed("openLink").size(), 1u) << "closing opens nothing";
}

TEST_F(KPQAdDialogNetTest, ALinkThatIsNotHttpIsNeverOpened) {
    // "http:" is the near miss, a scheme with no address after it.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "kpqplay://cobalith/edit", "http:", ""}) {
        KPQAd::reset();
        replyLogin(ad(link));
        KPQAd::load();
        finish();
        KPQAd::showIfReady(); // the picture is there: shown at once
        eng::RefPtr<KPQAdDialog> dialog(dialogOnScreen());
        ASSERT_TRUE(dialog) << link;
        app->advance(0.5);
        app->tap(dialog->getImage()->convertToWorldSpace({150.f, 100.f}));
        finish();
        EXPECT_TRUE(host.callsNamed("openLink").empty()) << link;
        // The request log grows over the whole loop, so the last event is the one that belongs to
        // this link.
        EXPECT_EQ(eventsPosted().back(), "_ad_click_4") << "the press is still reported";
        dialog->dismiss();
        app->advance(0.5);
    }
}

TEST_F(KPQAdDialogNetTest, APictureThatCannotBeDownloadedShowsNothing) {
    // No handler is registered for this path, so the picture request gets no picture.
    replyLogin(ad("https://tessaly.example/more", "/img/missing.png"));
    KPQAd::load();
    KPQAd::showIfReady();
    finish();
    EXPECT_EQ(picturesAsked(), 1u);
    EXPECT_EQ(dialogOnScreen(), nullptr);
    // An impression is reported for an advertisement that was shown, not for one that was merely
    // offered by the login.
    EXPECT_TRUE(eventsPosted().empty());
}
