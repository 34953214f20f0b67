/*
 * Runs the game's online classes against a live server process in stages: SetUp prepares storage
 * and the headless app, startServer launches the process and redirects the shared build
 * configuration, and TearDown undoes both. app_ has to exist before anything waits for a reply,
 * because finishRequests drives it. The helpers build on that: download waits for its own answer,
 * while drawLevel only builds a level in memory.
 */
#include "tests/server/client/LiveServerFixture.h"

#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/pet/PetData.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"

#include <gtest/gtest.h>

namespace servertest {

void LiveServerFixture::SetUp() {
    GameStorageFixture::SetUp();
    app_.emplace();
}

void LiveServerFixture::startServer(std::vector<std::string> flags) {
    server_.emplace(serverDir_, "server", (serverDir_.path() / "server.db").string(), std::move(flags));
    const int port = server_->port();
    ASSERT_GT(port, 0) << "tessaly-server did not start";
    auto& config = nimbo::BuildConfig::shared();
    // The whole configuration is copied before the first change. An assertion failure above leaves
    // previous_ empty, and TearDown then restores nothing.
    previous_ = config;
    config.apiBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/api/";
    config.adminToken.clear();
    unloadManagers();
}

void LiveServerFixture::TearDown() {
    if (app_)
        finishRequests();
    unloadManagers();
    app_.reset();
    // This must come before the base TearDown: the copy was taken after the base SetUp and still
    // holds its test keys, so the other order would leave those keys in the shared configuration.
    if (previous_)
        nimbo::BuildConfig::shared() = *previous_;
    // Empty when no server was started, or when a test stopped and reset it itself.
    if (server_) {
        EXPECT_EQ(server_->stop(), 0) << "a clean stop";
    }
    GameStorageFixture::TearDown();
}

void LiveServerFixture::unloadManagers() {
    // The level lists listen to the account manager, so they go first.
    game::LevelManager::unload();
    game::AccountManager::unload();
    game::FriendManager::unload();
    game::StateManager::unload();
    game::SecureSettings::unload();
    game::PetData::unload();
    game::DbHelper::close();
}

bool LiveServerFixture::download(game::LevelDataSource* list) {
    std::optional<bool> ok;
    // The callback writes to a local by reference, so it has to run before this method returns. If
    // it never runs, the answer is false.
    list->download([&](bool result) { ok = result; });
    finishRequests();
    return ok.value_or(false);
}

game::LevelData* LiveServerFixture::drawLevel(const std::string& name, game::LevelDataSource* list,
                                              int pieces) {
    game::LevelData* level = game::LevelData::create();
    level->isTestPlay = true;
    level->setSpeed(0.5f);
    // Blocks are column, row and a list of numbers; only the first shape has two numbers per
    // block. The three shapes of 4 blocks fill the 12 cells of the 4 x 3 picture without overlap.
    std::vector<std::vector<game::BlockData>> shapes = {
        {{0, 0, {1, 2}}, {1, 0, {1, 2}}, {0, 1, {3, 3}}, {0, 2, {3, 4}}},
        {{2, 0, {4}}, {3, 0, {4}}, {3, 1, {5}}, {3, 2, {5}}},
        {{1, 1, {6}}, {2, 1, {6}}, {1, 2, {7}}, {2, 2, {7}}},
    };
    // For 2 pieces the third shape joins the second, giving 4 + 8 blocks over the same 12 cells.
    // Other values leave three shapes.
    if (pieces == 2) {
        shapes[1].insert(shapes[1].end(), shapes[2].begin(), shapes[2].end());
        shapes.pop_back();
    }
    for (const auto& blocks : shapes) {
        game::ShapeData& shape = level->addShape();
        shape.blocks = blocks;
        shape.normalize();
    }
    level->setName(name);
    // Sets the level's source only; the level is not added to the list here.
    if (list)
        level->source = list;
    return level;
}

} // namespace servertest
