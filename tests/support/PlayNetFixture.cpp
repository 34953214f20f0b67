/*
 * Prepares and clears the shared game state around each networked screen test. SetUp runs the base
 * fixture first, since signing in and the scenes build on it; TearDown finishes the requests,
 * empties the scene stack and the autorelease pool, and leaves the base fixture until last.
 */
#include "tests/support/PlayNetFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/library/LevelManager.h"
#include "game/ui/SceneStack.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

namespace testsupport {

void PlayNetFixture::SetUp() {
    GameServerFixture::SetUp();
    game::LevelManager::unload();
    signIn("tok", 7);
    searchPaths_.use();
    for (const char* sheet : {"res/v2.plist", "res/done.plist"})
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet));
    game::SceneStack::clear();
    game::SceneStack::setHomeFactory([this] {
        homeShown_ = true;
        return eng::Scene::create();
    });
}

void PlayNetFixture::TearDown() {
    finishRequests();
    game::SceneStack::clear();
    // The factory captures this fixture, so it must be gone before the fixture is destroyed.
    game::SceneStack::setHomeFactory(nullptr);
    eng::AutoreleasePool::main().drain();
    game::LevelManager::unload();
    GameServerFixture::TearDown();
}

void PlayNetFixture::tap(const eng::Node* node) {
    ASSERT_TRUE(node);
    tapNode(app_, node);
}

size_t PlayNetFixture::sent(const std::string& method, const std::string& target) const {
    size_t count = 0;
    // The target is compared whole, so a request with a different query does not count.
    for (const RecordedRequest& request : server.requests())
        count += request.method == method && request.target == target ? 1 : 0;
    return count;
}

} // namespace testsupport
