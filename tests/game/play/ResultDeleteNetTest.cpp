// Deleting the player's own level from its result screen, against a scripted game server.
#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/ui/KPQButton.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/PlayNetFixture.h"
#include "tests/support/PuzzleLevels.h"

#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::findButton;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;
using testsupport::showsText;

namespace {

// Plays the player's own level to its result screen and deletes it from there, with a local server
// scripting the replies. solveOwnLevel puts the level in the player's list and solves it through
// the scene; the test then taps through three rounds: cancelled, refused, accepted. Each round
// checks the same shared state, namely the list, the home screen flag and the DELETE requests
// counted by deletes(). A confirmed tap only starts the request, so finishRequests() has to run
// before its outcome is checked.
class ResultDeleteNetTest : public testsupport::PlayNetFixture {
protected:
    void TearDown() override {
        // Requests are finished while the scene still exists, and the scene is let go before the
        // base fixture tears down.
        finishRequests();
        scene_ = nullptr;
        PlayNetFixture::TearDown();
    }
    // The player's own level, solved at once, its result screen shown.
    void solveOwnLevel() {
        LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
        eng::RefPtr<LevelData> level(testsupport::makeLevel(
            {testsupport::rectPiece(6, 8, 2, 2, 10), testsupport::rectPiece(8, 8, 1, 2, 4)}));
        level->id = 100009;
        // Appended first because the scene is built from the list's own entry, looked up by id.
        mine->append(level.get());
        scene_ = GameScene::create(mine->findById(100009));
        ASSERT_TRUE(scene_);
        app_.runScene(scene_.get());
        app_.tick();
        scene_->solveNow();
        app_.advance(3.0);
        ASSERT_TRUE(scene_->getGameOverLayer());
    }
    size_t deletes() const { return sent("DELETE", "/api/levels/100009"); }

    eng::RefPtr<GameScene> scene_;
};

} // namespace

TEST_F(ResultDeleteNetTest, DeletingTheOwnLevelAsksThenLeavesOnlyWhenTheServerAgrees) {
    // The handler captures this by reference, so setting it to 200 later changes the next reply
    // without registering a new one.
    int status = 500;
    server.on("DELETE", "/api/levels/100009",
              [&status](const RecordedRequest&) { return LoopbackReply::json(status, "{}"); });
    solveOwnLevel();
    tap(findButton(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    // The question; CANCEL keeps everything.
    tap(findButton(scene_.get(), "CANCEL"));
    app_.advance(0.5);
    EXPECT_EQ(deletes(), 0u);

    tap(findButton(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    // Drops the events recorded so far, so the exact comparison below sees only what the
    // confirming tap reports.
    host_.clear();
    tap(findButton(scene_.get(), "DELETE"));
    EXPECT_TRUE(WaitingDialog::isShowing());
    EXPECT_EQ(host_.events(), std::vector<std::string>{"Mine_puzzle_delete"});
    finishRequests();
    app_.advance(0.2);
    // Refused: a message, and the screen and the list stay.
    EXPECT_FALSE(WaitingDialog::isShowing());
    EXPECT_TRUE(showsText(scene_.get(), L_STR(121)));
    EXPECT_FALSE(homeShown_);
    EXPECT_TRUE(LevelManager::getInstance().getMyLevels()->findById(100009));

    status = 200;
    app_.advance(2.0);
    tap(findButton(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    tap(findButton(scene_.get(), "DELETE"));
    finishRequests();
    app_.advance(0.5);
    EXPECT_TRUE(homeShown_);
    EXPECT_FALSE(LevelManager::getInstance().getMyLevels()->findById(100009));
    // Cancelling sent nothing, the refused try sent one and the accepted try another: 0 + 1 + 1 =
    // 2.
    EXPECT_EQ(deletes(), 2u);
}
