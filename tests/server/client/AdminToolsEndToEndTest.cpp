// The administrator's operations against a real tessaly-server process started with an administrator
// token: publishing to the official gallery, ordering it, assigning a level to one of the server's own
// accounts, deleting; the server refuses a wrong token and a player's session on the same paths.
#include "tests/server/client/LiveServerFixture.h"

#include "game/base/BuildConfig.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/NetworkUtils.h"
#include "game/online/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace game;

namespace {

constexpr const char* kToken = "e2e-administrator-token-0123456789";

// Gives each test a server that was told the administrator's token through a file, and a client
// set up with the same token. A test may change the client's token in the shared BuildConfig; the
// next SetUp puts it back.
class AdminToolsEndToEndTest : public servertest::LiveServerFixture {
protected:
    void SetUp() override {
        LiveServerFixture::SetUp();
        const std::string tokenFile = (serverDir_.path() / "admin.token").string();
        // The temporary stream is closed at the end of this statement, so the token is in the file
        // before the server starts. The file ends in a newline and the client's token does not, so
        // the server has to match the two without it.
        std::ofstream(tokenFile) << kToken << "\n";
        std::filesystem::permissions(tokenFile, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
        // A fatal failure inside startServer returns only from that function; the macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(startServer({"--admin-token-file", tokenFile}));
        nimbo::BuildConfig::shared().adminToken = kToken;
    }
    // Turns a call with a callback into a plain result. The callback writes to a local variable,
    // so it has to come before finishRequests() returns; if none came, the result is false.
    bool wait(const std::function<void(LevelManager::Callback)>& start) {
        std::optional<bool> ok;
        start([&](bool result) { ok = result; });
        finishRequests();
        return ok.value_or(false);
    }
    // A small picture of three pieces in the official gallery's list.
    LevelData* drawLevel(const std::string& name, LevelDataSource* list) {
        // Returned as a plain pointer; the callers put it into a RefPtr at once.
        LevelData* level = LevelData::create();
        level->setSpeed(0.5f);
        // By their first two numbers, the twelve blocks cover a grid of 4 by 3 exactly once: two
        // corner pieces at the sides and a square of four in the middle.
        const std::vector<std::vector<BlockData>> shapes = {
            {{0, 0, {1}}, {1, 0, {1}}, {0, 1, {3}}, {0, 2, {3}}},
            {{2, 0, {4}}, {3, 0, {4}}, {3, 1, {5}}, {3, 2, {5}}},
            {{1, 1, {6}}, {2, 1, {6}}, {1, 2, {7}}, {2, 2, {7}}},
        };
        for (const auto& blocks : shapes) {
            ShapeData& shape = level->addShape();
            shape.blocks = blocks;
            shape.normalize();
        }
        level->setName(name);
        level->source = list;
        return level;
    }
};

} // namespace

TEST_F(AdminToolsEndToEndTest, TheGalleryIsPublishedOrderedAssignedAndPruned) {
    LevelDataSource* gallery = LevelManager::getInstance().getAdminLevels();
    ASSERT_TRUE(gallery);
    eng::RefPtr<LevelData> kite(drawLevel("Kite", gallery));
    eng::RefPtr<LevelData> lamp(drawLevel("Lamp", gallery));
    ASSERT_TRUE(wait([&](auto done) { gallery->upload(kite.get(), done); }));
    ASSERT_TRUE(wait([&](auto done) { gallery->upload(lamp.get(), done); }));
    // The upload has given the level its id on the server, above the range of the built-in levels.
    // The later lookups by id depend on it.
    ASSERT_GT(kite->id, 99'999);

    // Both in the administrator's list; ordering puts the kite last.
    ASSERT_TRUE(wait([&](auto done) { gallery->download(done); }));
    ASSERT_EQ(gallery->getCount(), 2);
    // The kite was published first, so its place after the lamp comes from the new sort value. The
    // list is downloaded again before the check, which makes it the server's order and not a local
    // one.
    ASSERT_TRUE(wait([&](auto done) { gallery->updateOrder(gallery->findById(kite->id), 10, done); }));
    ASSERT_TRUE(wait([&](auto done) { gallery->download(done); }));
    ASSERT_EQ(gallery->getCount(), 2);
    EXPECT_EQ(gallery->getLevels()[1]->id, kite->id);
    EXPECT_EQ(gallery->getLevels()[1]->sort, 10);

    // The accounts a level may go to are the server's own; a real player is refused.
    std::optional<std::vector<eng::RefPtr<User>>> accounts;
    // Keeps three outcomes apart: no value when the callback never came, an empty list when the
    // request failed, and the accounts otherwise. The two assertions below rule out the first two.
    LevelManager::getInstance().loadAssignableUsers(
        [&](bool ok, const std::vector<eng::RefPtr<User>>& users) {
            accounts = ok ? users : std::vector<eng::RefPtr<User>>();
        });
    finishRequests();
    ASSERT_TRUE(accounts);
    ASSERT_FALSE(accounts->empty());
    eng::RefPtr<User> official = accounts->front();
    // Looked up in the list as last downloaded, and used only until the next download.
    LevelData* listed = gallery->findById(kite->id);
    EXPECT_TRUE(
        wait([&](auto done) { LevelManager::getInstance().assignLevel(listed, official.get(), done); }));
    EXPECT_EQ(listed->user.get(), official.get());
    // Signing in registers a real account, so the id tried next is one the server knows; the
    // refusal is then about the kind of account and not about an unknown id.
    std::optional<bool> signedIn;
    AccountManager::getInstance()->signInAnonymously([&](bool ok) { signedIn = ok; });
    finishRequests();
    ASSERT_EQ(signedIn, std::optional<bool>(true));
    eng::RefPtr<User> player(User::create(AccountManager::getInstance()->getAccount().id));
    EXPECT_FALSE(
        wait([&](auto done) { LevelManager::getInstance().assignLevel(listed, player.get(), done); }));

    // Deleted, it leaves the server's list.
    ASSERT_TRUE(wait([&](auto done) { gallery->remove(gallery->findById(lamp->id), done); }));
    // Fetched again, so that the count shows the deletion on the server and not just in the local
    // list.
    ASSERT_TRUE(wait([&](auto done) { gallery->download(done); }));
    ASSERT_EQ(gallery->getCount(), 1);
    EXPECT_EQ(gallery->getLevels()[0]->id, kite->id);
}

TEST_F(AdminToolsEndToEndTest, TheServerRefusesAWrongTokenAndAPlayersSession) {
    LevelDataSource* gallery = LevelManager::getInstance().getAdminLevels();
    eng::RefPtr<LevelData> kite(drawLevel("Kite", gallery));
    // Published with the right token first, so the refused calls below aim at a level that exists.
    ASSERT_TRUE(wait([&](auto done) { gallery->upload(kite.get(), done); }));

    // Changes only what the client sends; the server still holds kToken.
    nimbo::BuildConfig::shared().adminToken = "not-the-token";
    EXPECT_FALSE(wait([&](auto done) { gallery->download(done); }));
    EXPECT_FALSE(wait([&](auto done) { gallery->remove(kite.get(), done); }));
    EXPECT_FALSE(wait([&](auto done) { gallery->updateOrder(kite.get(), 3, done); }));

    // A signed-in player without the administrator's token reaches none of its paths.
    nimbo::BuildConfig::shared().adminToken.clear();
    // Signed in after the administrator's token is cleared, so the requests that follow have only
    // the player's session to show.
    std::optional<bool> signedIn;
    AccountManager::getInstance()->signInAnonymously([&](bool ok) { signedIn = ok; });
    finishRequests();
    ASSERT_EQ(signedIn, std::optional<bool>(true));
    for (const char* path : {"admin/levels", "admin/spams", "admin/fakeUsers"}) {
        std::optional<bool> ok;
        NetworkUtils::GET(path, [&](bool result, const std::string&) { ok = result; });
        finishRequests();
        // Compared with an optional, so a callback that never came fails the test instead of
        // passing for a refusal.
        EXPECT_EQ(ok, std::optional<bool>(false)) << path;
    }
    std::optional<bool> deleted;
    // Uses the id of the published level, so the refusal cannot come from a level that does not
    // exist.
    NetworkUtils::DELETE("admin/level/" + std::to_string(kite->id),
                         [&](bool ok, const std::string&) { deleted = ok; });
    finishRequests();
    EXPECT_EQ(deleted, std::optional<bool>(false));
    // The right token is needed again to read the list. The one level left shows that neither the
    // removal with a wrong token nor the player's DELETE took effect.
    nimbo::BuildConfig::shared().adminToken = kToken;
    ASSERT_TRUE(wait([&](auto done) { gallery->download(done); }));
    EXPECT_EQ(gallery->getCount(), 1) << "the level is still there";
}
