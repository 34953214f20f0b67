// Deleting the player's own level from its result screen, against a scripted game server.
#include "game/base/StringTable.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/model/LevelDataSourceType.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/WaitingDialog.h"
#include "tests/support/GameServerFixture.h"
#include "tests/support/PuzzleLevels.h"
#include "tests/support/RecordingHost.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class ResultDeleteNetTest : public testsupport::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        LevelManager::unload();
        signIn("tok", 7);
        savedPaths_ = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({TESSALY_RES_DIR});
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/done.plist"));
        SceneStack::clear();
        SceneStack::setHomeFactory([this] {
            homeShown_ = true;
            return eng::Scene::create();
        });
    }
    void TearDown() override {
        finishRequests();
        scene_ = nullptr;
        SceneStack::clear();
        SceneStack::setHomeFactory(nullptr);
        eng::AutoreleasePool::main().drain();
        eng::FileUtils::getInstance().setSearchPaths(savedPaths_);
        LevelManager::unload();
        GameServerFixture::TearDown();
    }
    // The player's own level, solved at once, its result screen shown.
    void solveOwnLevel() {
        LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
        eng::RefPtr<LevelData> level(testsupport::makeLevel(
            {testsupport::rectPiece(6, 8, 2, 2, 10), testsupport::rectPiece(8, 8, 1, 2, 4)}));
        level->id = 100009;
        mine->append(level.get());
        scene_ = GameScene::create(mine->findById(100009));
        ASSERT_TRUE(scene_);
        app_.runScene(scene_.get());
        app_.tick();
        scene_->solveNow();
        app_.advance(3.0);
        ASSERT_TRUE(scene_->getGameOverLayer());
    }
    KPQButton* button(eng::Node* node, const std::string& text) const {
        if (auto* found = dynamic_cast<KPQButton*>(node); found && found->getText() == text)
            return found;
        for (const auto& child : node->getChildren())
            if (KPQButton* inside = button(child.get(), text))
                return inside;
        return nullptr;
    }
    void tap(KPQButton* target) {
        ASSERT_TRUE(target);
        const eng::Size size = target->getContentSize();
        app_.tap(target->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    size_t deletes() const {
        size_t count = 0;
        for (const RecordedRequest& request : server.requests())
            count += request.method == "DELETE" && request.target == "/api/levels/100009" ? 1 : 0;
        return count;
    }
    bool shows(const eng::Node* node, const std::string& text) const {
        if (auto* label = dynamic_cast<const eng::Label*>(node); label && label->getString() == text)
            return true;
        for (const auto& child : node->getChildren())
            if (shows(child.get(), text))
                return true;
        return false;
    }

    eng::HeadlessApp app_;
    eng::RefPtr<GameScene> scene_;
    testsupport::RecordingHost host_;
    std::vector<std::string> savedPaths_;
    bool homeShown_ = false;
};

} // namespace

TEST_F(ResultDeleteNetTest, DeletingTheOwnLevelAsksThenLeavesOnlyWhenTheServerAgrees) {
    int status = 500;
    server.on("DELETE", "/api/levels/100009",
              [&status](const RecordedRequest&) { return LoopbackReply::json(status, "{}"); });
    solveOwnLevel();
    tap(button(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    // The question; CANCEL keeps everything.
    tap(button(scene_.get(), "CANCEL"));
    app_.advance(0.5);
    EXPECT_EQ(deletes(), 0u);

    tap(button(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    host_.clear();
    tap(button(scene_.get(), "DELETE"));
    EXPECT_TRUE(WaitingDialog::isShowing());
    EXPECT_EQ(host_.events(), std::vector<std::string>{"Mine_puzzle_delete"});
    finishRequests();
    app_.advance(0.2);
    // Refused: a message, and the screen and the list stay.
    EXPECT_FALSE(WaitingDialog::isShowing());
    EXPECT_TRUE(shows(scene_.get(), L_STR(121)));
    EXPECT_FALSE(homeShown_);
    EXPECT_TRUE(LevelManager::getInstance().getMyLevels()->findById(100009));

    status = 200;
    app_.advance(2.0);
    tap(button(scene_->getGameOverLayer()->getUserMenu(), "Delete"));
    app_.advance(0.5);
    tap(button(scene_.get(), "DELETE"));
    finishRequests();
    app_.advance(0.5);
    EXPECT_TRUE(homeShown_);
    EXPECT_FALSE(LevelManager::getInstance().getMyLevels()->findById(100009));
    EXPECT_EQ(deletes(), 2u);
}
