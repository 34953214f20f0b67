#pragma once

// The game's own online classes, headless, against a real tessaly-server process of a fresh directory.
// A test class starts the server in its SetUp (with any further flags); from then on the game's API base
// points at it, no administrator token is set, and every manager starts afresh. TearDown finishes the
// requests, unloads the managers, puts the build settings back and checks that the server stops cleanly.
#include "tests/server/ServerProcess.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/testing/HeadlessApp.h"
#include "game/base/BuildConfig.h"

#include <optional>
#include <string>
#include <vector>

namespace game {
class LevelData;
class LevelDataSource;
} // namespace game

namespace servertest {

class LiveServerFixture : public testsupport::GameStorageFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the server with these further flags (a failed test when it does not start) and points the
    // game at it.
    void startServer(std::vector<std::string> flags = {});
    // Every request issued so far answered and its completion run on the main thread.
    void finishRequests() { app_->runUntilIdle(); }
    // Every manager forgets its state and reads the device's files afresh on next use.
    static void unloadManagers();
    // Downloads the list from the server and answers whether the exchange succeeded.
    bool download(game::LevelDataSource* list);
    // A picture as the editor makes it for its trial play, in `list` when one is given: a 4 x 3 block cut
    // into `pieces` pieces (2 or 3), the first one animated.
    static game::LevelData* drawLevel(const std::string& name, game::LevelDataSource* list, int pieces = 3);

    testsupport::TempDir serverDir_;
    testsupport::RecordingHost host_;
    std::optional<eng::HeadlessApp> app_;
    std::optional<ServerProcess> server_;
    eng::AutoreleasePool pool_;

private:
    std::optional<nimbo::BuildConfig> previous_;
};

} // namespace servertest
