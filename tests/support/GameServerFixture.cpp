/*
 * Points the game's shared configuration at the scripted server and gives each test unloaded
 * managers. signIn works through the account file, not the manager, and finishRequests alternates
 * between workers and main-thread queue until both are quiet.
 */
#include "tests/support/GameServerFixture.h"

#include "engine/base/BackgroundWork.h"
#include "engine/base/MainThreadQueue.h"
#include "game/base/BuildConfig.h"
#include "game/library/LevelManager.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/storage/EncryptedFile.h"

namespace testsupport {

void GameServerFixture::SetUp() {
    GameStorageFixture::SetUp();
    auto& config = nimbo::BuildConfig::shared();
    previousApiBase_ = config.apiBaseUrl;
    previousAdminToken_ = config.adminToken;
    config.apiBaseUrl = apiBase();
    config.adminToken.clear();
    game::LevelManager::unload();
    game::AccountManager::unload();
    game::FriendManager::unload();
}

void GameServerFixture::TearDown() {
    // Completions still waiting may use the managers, so they run before the unloading.
    finishRequests();
    game::LevelManager::unload(); // its lists listen to the account manager: they go first
    game::AccountManager::unload();
    game::FriendManager::unload();
    auto& config = nimbo::BuildConfig::shared();
    config.apiBaseUrl = previousApiBase_;
    config.adminToken = previousAdminToken_;
    GameStorageFixture::TearDown();
}

void GameServerFixture::signIn(const std::string& token, uint32_t id, bool thirdParty) {
    game::Account account;
    account.id = id;
    account.token = token;
    account.thirdParty = thirdParty;
    // Written with the test key that the storage fixture's SetUp installs, so signIn has to come
    // after SetUp.
    ASSERT_TRUE(game::EncryptedFile::writeObject(
        game::AccountManager::kFileName, nimbo::BuildConfig::shared().accountKey, nlohmann::json(account)));
    game::AccountManager::unload(); // read again on next use
}

// A completion may issue another request, so one pass is not enough. With one request that leads
// to a second, drain might return 1, 1 and then 0, which ends the loop.
void GameServerFixture::finishRequests() {
    do {
        eng::BackgroundWork::waitForAll();
    } while (eng::MainThreadQueue::shared().drain() > 0);
}

} // namespace testsupport
