// The game's own online classes, headless, against a real tessaly-server process: two players, each on a
// device of their own (a writable directory with its account file, caches and database), share one
// server. The first publishes a level from the editor's model, the second finds it in the recent list,
// likes it and comments on it, and the first sees both counts in the own list.
#include "tests/server/ServerProcess.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include "game/base/BuildConfig.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/online/NetworkUtils.h"
#include "game/pet/PetData.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;

namespace {

class GameClientEndToEndTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        app_.emplace();
        host_.setText("getCountry", "NO");
        host_.setText("getTimeZone", "Europe/Oslo");

        const std::string seed = std::string(TESSALY_SOURCE_DIR) + "/tests/server/fixtures/seed";
        server_.emplace(serverDir_, "server", (serverDir_.path() / "server.db").string(),
                        std::vector<std::string>{"--seed", seed});
        const int port = server_->port();
        ASSERT_GT(port, 0) << "tessaly-server did not start";

        auto& config = nimbo::BuildConfig::shared();
        previousApiBase_ = config.apiBaseUrl;
        previousAdminToken_ = config.adminToken;
        config.apiBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/api/";
        config.adminToken.clear();
        unloadManagers();
    }

    void TearDown() override {
        app_->runUntilIdle();
        unloadManagers();
        app_.reset();
        auto& config = nimbo::BuildConfig::shared();
        config.apiBaseUrl = previousApiBase_;
        config.adminToken = previousAdminToken_;
        if (server_) {
            EXPECT_EQ(server_->stop(), 0) << "a clean stop";
        }
        GameStorageFixture::TearDown();
    }

    // Every request issued so far answered and its completion run on the main thread.
    void finishRequests() { app_->runUntilIdle(); }

    // Switches to another device: every manager forgets its state and reads the device's files afresh.
    void useDevice(const testsupport::TempDir& device) {
        finishRequests();
        unloadManagers();
        eng::FileUtils::getInstance().setWritablePath(device.str());
    }

    static void unloadManagers() {
        LevelManager::unload();
        AccountManager::unload();
        FriendManager::unload();
        StateManager::unload();
        SecureSettings::unload();
        PetData::unload();
        DbHelper::close();
    }

    // Signs the device's player in anonymously; the new account's id (0 when that failed).
    uint32_t signIn() {
        std::optional<bool> ok;
        AccountManager::getInstance()->signInAnonymously([&](bool result) { ok = result; });
        finishRequests();
        EXPECT_EQ(ok, std::optional<bool>(true)) << "registration";
        return AccountManager::getInstance()->getAccount().id;
    }

    // Downloads the list from the server and answers whether the exchange succeeded.
    bool download(LevelDataSource* list) {
        std::optional<bool> ok;
        list->download([&](bool result) { ok = result; });
        finishRequests();
        return ok.value_or(false);
    }

    // A picture drawn in the editor: a 4 x 3 block cut into three pieces, the first one animated.
    static LevelData* drawLevel(const std::string& name) {
        LevelData* level = LevelData::create();
        level->isTestPlay = true;
        level->setSpeed(0.5f);
        const std::vector<std::vector<BlockData>> pieces = {
            {{0, 0, {1, 2}}, {1, 0, {1, 2}}, {0, 1, {3, 3}}, {0, 2, {3, 4}}},
            {{2, 0, {4}}, {3, 0, {4}}, {3, 1, {5}}, {3, 2, {5}}},
            {{1, 1, {6}}, {2, 1, {6}}, {1, 2, {7}}, {2, 2, {7}}},
        };
        for (const auto& blocks : pieces) {
            ShapeData& shape = level->addShape();
            shape.blocks = blocks;
            shape.normalize();
        }
        level->setName(name);
        return level;
    }

    testsupport::TempDir serverDir_, firstDevice_, secondDevice_;
    testsupport::RecordingHost host_;
    std::optional<eng::HeadlessApp> app_;
    std::optional<servertest::ServerProcess> server_;
    eng::AutoreleasePool pool_;
    std::string previousApiBase_;
    std::string previousAdminToken_;
};

TEST_F(GameClientEndToEndTest, APublishedLevelCollectsAnotherPlayersLikeAndComment) {
    // The author registers and publishes from the own list.
    useDevice(firstDevice_);
    const uint32_t authorId = signIn();
    ASSERT_GT(authorId, 0u);
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    eng::RefPtr<LevelData> drawn(drawLevel("Lighthouse"));
    std::optional<bool> published;
    mine->upload(drawn.get(), [&](bool ok) { published = ok; });
    finishRequests();
    ASSERT_EQ(published, std::optional<bool>(true));
    const int levelId = drawn->id;
    EXPECT_GT(levelId, 99'999) << "server ids stay clear of the built-in levels";
    EXPECT_FALSE(drawn->shareCode.empty());
    EXPECT_FALSE(drawn->isTestPlay);
    EXPECT_EQ(mine->findById(levelId), drawn.get());

    // Another player, on another device, finds it among the recent levels.
    useDevice(secondDevice_);
    const uint32_t fanId = signIn();
    ASSERT_GT(fanId, 0u);
    ASSERT_NE(fanId, authorId);
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    ASSERT_TRUE(download(recent));
    ASSERT_GT(recent->getCount(), 1) << "the seeded gallery and the new level";
    LevelData* found = recent->getLevels().front().get();
    ASSERT_EQ(found->id, levelId) << "newest first";
    EXPECT_EQ(found->getName(), "Lighthouse");
    ASSERT_TRUE(found->user);
    EXPECT_EQ(found->user->id, authorId);
    EXPECT_FALSE(found->isLiked());
    EXPECT_EQ(found->getLikes(), 0);

    LevelManager::getInstance().like(found);
    std::optional<bool> commented;
    NetworkUtils::POST("levels/" + std::to_string(levelId) + "/comments", {{"content", "  Lovely light!  "}},
                       [&](bool ok, const std::string&) { commented = ok; });
    finishRequests();
    EXPECT_EQ(commented, std::optional<bool>(true));
    EXPECT_TRUE(found->isLiked()) << "the server took the like";
    ASSERT_NE(LevelManager::getInstance().getLiked()->findById(levelId), nullptr);

    // The fan's liked list on the server agrees.
    LevelManager::unload();
    LevelDataSource* liked = LevelManager::getInstance().getLiked();
    ASSERT_TRUE(download(liked));
    ASSERT_NE(liked->findById(levelId), nullptr);
    EXPECT_TRUE(liked->findById(levelId)->isLiked());

    // Back on the author's device, the own list shows one like and one comment.
    useDevice(firstDevice_);
    EXPECT_EQ(AccountManager::getInstance()->getAccount().id, authorId) << "still signed in";
    mine = LevelManager::getInstance().getMyLevels();
    ASSERT_TRUE(download(mine));
    LevelData* own = mine->findById(levelId);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getLikes(), 1);
    EXPECT_EQ(own->commentCount, 1);
    EXPECT_FALSE(own->isLiked()) << "the author did not like it";

    // The comment reads back as sent, trimmed, under the fan's name.
    std::optional<nlohmann::json> comments;
    NetworkUtils::GET("levels/" + std::to_string(levelId) + "/comments",
                      [&](bool ok, const std::string& body) {
                          if (ok)
                              comments = nlohmann::json::parse(body, nullptr, false);
                      });
    finishRequests();
    ASSERT_TRUE(comments && (*comments)["comments"].is_array());
    ASSERT_EQ((*comments)["comments"].size(), 1u);
    eng::RefPtr<Comment> comment(Comment::fromJson((*comments)["comments"][0]));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->content, "Lovely light!");
    ASSERT_TRUE(comment->user);
    EXPECT_EQ(comment->user->id, fanId);
}

} // namespace
