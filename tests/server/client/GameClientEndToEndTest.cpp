// The game's own online classes, headless, against a real tessaly-server process: two players, each on a
// device of their own (a writable directory with its account file, caches and database), share one
// server. The first publishes a level from the editor's model, the second finds it in the recent list,
// likes it and comments on it, and the first sees both counts in the own list.
#include "tests/server/client/LiveServerFixture.h"

#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/NetworkUtils.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;

namespace {

class GameClientEndToEndTest : public servertest::LiveServerFixture {
protected:
    void SetUp() override {
        LiveServerFixture::SetUp();
        host_.setText("getCountry", "NO");
        host_.setText("getTimeZone", "Europe/Oslo");
        const std::string seed = std::string(TESSALY_SOURCE_DIR) + "/tests/server/fixtures/seed";
        ASSERT_NO_FATAL_FAILURE(startServer({"--seed", seed}));
    }

    // Switches to another device: every manager forgets its state and reads the device's files afresh.
    void useDevice(const testsupport::TempDir& device) {
        finishRequests();
        unloadManagers();
        eng::FileUtils::getInstance().setWritablePath(device.str());
    }

    // Signs the device's player in anonymously; the new account's id (0 when that failed).
    uint32_t signIn() {
        std::optional<bool> ok;
        AccountManager::getInstance()->signInAnonymously([&](bool result) { ok = result; });
        finishRequests();
        EXPECT_EQ(ok, std::optional<bool>(true)) << "registration";
        return AccountManager::getInstance()->getAccount().id;
    }

    testsupport::TempDir firstDevice_, secondDevice_;
};

TEST_F(GameClientEndToEndTest, APublishedLevelCollectsAnotherPlayersLikeAndComment) {
    // The author registers and publishes from the own list.
    useDevice(firstDevice_);
    const uint32_t authorId = signIn();
    ASSERT_GT(authorId, 0u);
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    eng::RefPtr<LevelData> drawn(drawLevel("Lighthouse", nullptr));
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
