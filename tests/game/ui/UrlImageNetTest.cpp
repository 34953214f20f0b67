/*
 * Checks downloaded images against a loopback server, first the loader's answers and request
 * counts, then the sprites that show the pictures. Each test registers replies on the server,
 * starts its loads and calls finishRequests() before it looks at results that need the network.
 * The engine app lives between the server fixture's setup and its teardown, and requests are
 * finished before the app goes.
 */
#include "game/ui/RoundUrlSprite.h"
#include "game/ui/UrlImageLoader.h"
#include "game/ui/UrlSprite.h"

#include "game/base/MD5.h"
#include "game/library/FileCache.h"
#include "tests/support/GameServerFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class UrlImageNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        app_.emplace();
    }
    void TearDown() override {
        finishRequests();
        app_.reset();
        GameServerFixture::TearDown();
    }
    // A PNG of w x h pixels in one colour, served at `path` after `delay` seconds.
    void serveImage(const std::string& path, int w, int h, double delay = 0) {
        // Four bytes a pixel, so 40 x 20 takes 3200. Alpha gets the same 0xC0 as the colours. The
        // sides are widened before they are multiplied, which keeps the product out of int.
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0xC0);
        const std::string file = pathOf("source.png");
        ASSERT_TRUE(eng::Image(w, h, std::move(rgba)).save(file, eng::Image::Format::kPNG));
        std::string bytes = eng::FileUtils::getInstance().readText(file).value_or("");
        ASSERT_FALSE(bytes.empty());
        // The handler holds its own copy of the bytes. Another call overwrites source.png, yet
        // paths registered earlier go on serving their own picture.
        server.on("GET", path, [bytes, delay](const RecordedRequest&) {
            LoopbackReply reply = LoopbackReply::text(200, bytes);
            reply.delaySeconds = delay;
            return reply;
        });
    }

    eng::AutoreleasePool pool_;
    // Optional, so that the app can be built after the base SetUp() and destroyed before the base
    // TearDown(); a plain member would outlive both.
    std::optional<eng::HeadlessApp> app_;
};

TEST_F(UrlImageNetTest, OneDownloadServesEveryoneWaitingAndLaterRequestsComeFromTheCache) {
    // The delay keeps the download open while the second request arrives, so a running count of 1
    // means that the two share it.
    serveImage("/a.png", 40, 20, 0.2);
    const std::string url = server.url("/a.png");
    std::vector<std::string> answers;
    auto& loader = UrlImageLoader::getInstance();
    loader.loadUrl(url, [&](bool ok, const std::string& path) { answers.push_back(ok ? path : "failed"); });
    loader.loadUrl(url, [&](bool ok, const std::string& path) { answers.push_back(ok ? path : "failed"); });
    EXPECT_EQ(loader.getRunningCount(), 1u);
    finishRequests();
    // The cached file is named by the MD5 of the url, and both callers are given this same path.
    const std::string cached = FileCache::getImages()->getFullName(MD5::hex(url));
    EXPECT_EQ(answers, (std::vector<std::string>{cached, cached}));
    EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(cached));
    EXPECT_EQ(server.requestCount(), 1u);

    // No finishRequests() follows: for a cached url the callback has to run inside loadUrl().
    bool atOnce = false;
    loader.loadUrl(url, [&](bool ok, const std::string& path) { atOnce = ok && path == cached; });
    EXPECT_TRUE(atOnce); // no download at all
    EXPECT_EQ(loader.getRunningCount(), 0u);

    // Both start with the opposite of what is expected, so a callback that never ran would fail
    // the checks. An empty url is refused inside the call.
    bool emptyOk = true;
    std::string emptyPath = "x";
    loader.loadUrl("", [&](bool ok, const std::string& path) {
        emptyOk = ok;
        emptyPath = path;
    });
    EXPECT_FALSE(emptyOk);
    EXPECT_EQ(emptyPath, "");
}

TEST_F(UrlImageNetTest, AFailedDownloadTellsEveryoneAndIsTriedAgainOnTheNextRequest) {
    server.on("GET", "/gone.png", [](const RecordedRequest&) { return LoopbackReply::text(404, "no"); });
    const std::string url = server.url("/gone.png");
    std::vector<bool> answers;
    UrlImageLoader::getInstance().loadUrl(url, [&](bool ok, const std::string&) { answers.push_back(ok); });
    UrlImageLoader::getInstance().loadUrl(url, [&](bool ok, const std::string&) { answers.push_back(ok); });
    finishRequests();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The failure is not remembered. The first two callers cost one request between them and this
    // one costs another, hence 2.
    UrlImageLoader::getInstance().loadUrl(url, [&](bool ok, const std::string&) { answers.push_back(ok); });
    finishRequests();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(UrlImageNetTest, TwoAvatarsOfOneUrlShareTheDownloadAndAReboundSpriteShowsOnlyItsNewUrl) {
    // The face comes 0.3 s late and the other picture at once, so the rebound sprite can have its
    // new picture before the abandoned one arrives.
    serveImage("/face.png", 50, 50, 0.3);
    serveImage("/other.png", 80, 40);
    const std::string face = server.url("/face.png"), other = server.url("/other.png");
    eng::RefPtr<UrlSprite> first(UrlSprite::create({100, 100}, face));
    eng::RefPtr<UrlSprite> second(UrlSprite::create({100, 100}, face));
    eng::RefPtr<UrlSprite> rebound(UrlSprite::create({100, 100}, face));
    rebound->setUrl(other); // before the slow picture arrives
    finishRequests();
    EXPECT_EQ(server.requestCount(), 2u); // face once, other once
    EXPECT_TRUE(first->hasImage());
    EXPECT_TRUE(second->hasImage());
    EXPECT_FLOAT_EQ(first->getScale(), 2.f); // 50 x 50 fitted into 100 x 100
    ASSERT_TRUE(rebound->hasImage());
    EXPECT_EQ(rebound->getUrl(), other);
    EXPECT_EQ(rebound->getContentSize().width, 80.f); // the other picture, not the late face
    // 80 x 40 in 100 x 100 takes the smaller of 100 / 80 and 100 / 40, so the whole picture fits.
    EXPECT_FLOAT_EQ(rebound->getScale(), 1.25f);
}

TEST_F(UrlImageNetTest, RoundAvatarCoversItsCircleAndDropsThePlaceholder) {
    serveImage("/wide.png", 200, 100);
    eng::RefPtr<RoundUrlSprite> avatar(RoundUrlSprite::create({100, 100}));
    avatar->displayUrl(server.url("/wide.png"));
    finishRequests();
    eng::Node* content = avatar->getContent();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->getPosition(), eng::Vec2(-2, -2));
    ASSERT_EQ(content->getChildren().size(), 1u);
    // The width sets the scale here: 200 becomes 104, which is the avatar's 100 with 2 more on
    // both sides, and the height of 100 becomes 52.
    EXPECT_NEAR(content->getChildren()[0]->getScale(), 0.52f, 1e-5); // 104 / 200
    avatar->setPlaceHolder("avatar/selector.png"); // an image is shown: no placeholder comes back
    EXPECT_FALSE(avatar->getPlaceholder());

    // A download that fails leaves the placeholder.
    server.on("GET", "/none.png", [](const RecordedRequest&) { return LoopbackReply::text(500, ""); });
    eng::RefPtr<RoundUrlSprite> missing(RoundUrlSprite::create({100, 100}));
    missing->displayUrl(server.url("/none.png"));
    finishRequests();
    // After a failure there is no content node at all, so getContent() gives null.
    EXPECT_FALSE(missing->getContent());
}

} // namespace
