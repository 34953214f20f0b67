/*
 * Prepares a signed-in player, loaded sheets and a running empty scene, so that list screens can
 * be added and fed scripted replies. The order in SetUp matters: the account file is written
 * before the managers start afresh and the user data is loaded.
 */
#include "tests/support/LevelListNetFixture.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/MessageManager.h"
#include "game/library/StateManager.h"
#include "game/online/FriendManager.h"
#include "game/storage/DbHelper.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/SceneStack.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {
void startManagersAfresh() {
    game::LevelManager::unload();
    game::FriendManager::unload();
    game::MessageManager::unload();
    game::DbHelper::close();
}
} // namespace

void LevelListNetFixture::SetUp() {
    GameServerFixture::SetUp();
    searchPaths_.use();
    app_.emplace();
    for (const char* sheet : {"res/v2.plist", "res/gallery.plist"})
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
    signInPlayer();
    startManagersAfresh();
    game::StateManager::getInstance().loadLocalUserData();
    game::LevelOpener::install([this](game::LevelData* level) { opened.push_back(level->id); });
    scene_ = eng::Scene::create();
    app_->runScene(scene_.get());
    app_->tick();
}

void LevelListNetFixture::TearDown() {
    finishRequests();
    // The installed handler captures this fixture, so it is removed before the fixture goes.
    game::LevelOpener::install(nullptr);
    game::SceneStack::clear();
    scene_ = nullptr;
    app_.reset();
    startManagersAfresh();
    GameServerFixture::TearDown();
    // Loaded again only now, when the base class has restored the writable path, so the state
    // comes from there and not from the test's directory.
    game::StateManager::getInstance().loadLocalUserData();
}

void LevelListNetFixture::reply(const std::string& method, const std::string& path, int status,
                                const std::string& body) {
    // Status and body are captured by value because the handler runs long after this call returns.
    server.on(method, path, [status, body](const RecordedRequest&) { return LoopbackReply::json(status, body); });
}

// The frames run in between may issue requests of their own, for instance after a list has
// arrived; the second wait handles those.
void LevelListNetFixture::settle() {
    finishRequests();
    app_->advance(0.1);
    finishRequests();
}

} // namespace testsupport
