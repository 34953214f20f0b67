// The result screen of a level drawn in the editor (its trial play), against a scripted game server: the
// draft menu, the naming dialog opening by itself, the disclaimer's box, and the published level's menu
// once the upload succeeded.
#include "game/base/StringTable.h"
#include "game/editor/UploadDialog.h"
#include "game/library/LevelData.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/AccountManager.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"
#include "game/ui/AlertDialog.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/PlayNetFixture.h"
#include "tests/support/PuzzleLevels.h"

#include "engine/base/RefPtr.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using testsupport::findShown;
using testsupport::LoopbackReply;
using testsupport::RecordedRequest;

namespace {

class DraftMenuNetTest : public testsupport::PlayNetFixture {
protected:
    void SetUp() override {
        PlayNetFixture::SetUp();
        server.on("POST", "/api/user/update", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"user": {"id": 7, "name": "Ann"}})");
        });
        server.on("POST", "/api/levels", [](const RecordedRequest&) {
            return LoopbackReply::json(200, R"({"id": 100077, "shareCode": "ZX9"})");
        });
        std::optional<bool> named;
        AccountManager::getInstance()->updateInfo("Ann", "", [&](bool ok) { named = ok; });
        finishRequests();
        ASSERT_EQ(named, std::optional<bool>(true));
    }
    void TearDown() override {
        finishRequests();
        scene_ = nullptr;
        PlayNetFixture::TearDown();
    }
    // A trial play of an editor level (re-edited from the published level `publishedId`, when not 0),
    // solved after `seconds` of play, its result screen shown.
    void solveDraft(int publishedId = 0, double seconds = 0) {
        level_ = testsupport::makeLevel({testsupport::rectPiece(6, 8, 2, 2, 10), testsupport::rectPiece(8, 8, 1, 2, 4),
                                         testsupport::rectPiece(9, 8, 1, 2, 5)});
        level_->id = publishedId;
        level_->isTestPlay = true;
        level_->source = LevelManager::getInstance().getMyLevels();
        scene_ = GameScene::create(level_.get());
        ASSERT_TRUE(scene_);
        app_.runScene(scene_.get());
        app_.tick();
        if (seconds > 0)
            app_.advance(seconds);
        scene_->solveNow();
        app_.advance(0.5);
        ASSERT_TRUE(scene_->getGameOverLayer());
    }
    KPQButton* tagged(int tag) const {
        eng::Node* menu = scene_->getGameOverLayer()->getDraftMenu();
        return menu ? dynamic_cast<KPQButton*>(menu->getChildByTag(tag)) : nullptr;
    }
    size_t uploads() const { return sent("POST", "/api/levels"); }

    eng::RefPtr<GameScene> scene_;
    eng::RefPtr<LevelData> level_;
};

} // namespace

TEST_F(DraftMenuNetTest, TheDraftMenuAsksForANameAndGivesWayToThePublishedMenu) {
    solveDraft();
    GameOverLayer* layer = scene_->getGameOverLayer();
    ASSERT_TRUE(layer->getDraftMenu());
    EXPECT_FALSE(layer->getUserMenu()) << "a draft has no published menu yet";
    // The naming dialog opens by itself 1.2 s after the menu; closing it keeps the menu.
    app_.advance(GameOverLayer::kUploadDialogDelay + 0.6);
    UploadDialog* dialog = findShown<UploadDialog>(scene_.get());
    ASSERT_TRUE(dialog);
    eng::RefPtr<UploadDialog> keep(dialog);
    tap(dialog->getCloseButton());
    app_.advance(0.6);
    EXPECT_TRUE(keep->isDismissed());
    EXPECT_TRUE(layer->getDraftMenu());

    // Without the agreement: the alert, and no dialog.
    tap(tagged(GameOverLayer::kTagAgreeBox));
    EXPECT_FALSE(layer->isAgreed());
    tap(tagged(GameOverLayer::kTagUploadButton));
    app_.advance(0.6);
    AlertDialog* alert = findShown<AlertDialog>(scene_.get());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(findShown<UploadDialog>(scene_.get()));
    alert->dismiss();
    app_.advance(0.6);

    // Agreed again: the dialog; a successful upload switches to the published level's menu.
    tap(tagged(GameOverLayer::kTagAgreeBox));
    EXPECT_TRUE(layer->isAgreed());
    tap(tagged(GameOverLayer::kTagUploadButton));
    app_.advance(0.6);
    dialog = findShown<UploadDialog>(scene_.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(uploads(), 0u);
    dialog->getField()->setText(" Tower ");
    tap(dialog->getSubmitButton());
    finishRequests();
    app_.advance(0.6);
    EXPECT_EQ(uploads(), 1u);
    EXPECT_FALSE(level_->isTestPlay);
    EXPECT_EQ(level_->id, 100077);
    EXPECT_EQ(level_->getName(), "Tower");
    EXPECT_FALSE(layer->getDraftMenu());
    EXPECT_TRUE(layer->getUserMenu());
}

TEST_F(DraftMenuNetTest, TheDisclaimerLinkOpensTheTermsAndCloseGoesBack) {
    solveDraft();
    app_.advance(GameOverLayer::kUploadDialogDelay + 0.6);
    ASSERT_TRUE(findShown<UploadDialog>(scene_.get()));
    findShown<UploadDialog>(scene_.get())->dismiss();
    app_.advance(0.6);
    host_.clear();
    tap(tagged(GameOverLayer::kTagDisclaimer));
    const auto links = host_.callsNamed("openLink");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_NE(links[0].args[0].find("terms-use.html"), std::string::npos);

    // Close leaves the trial play the way the play screen's back does.
    tap(tagged(GameOverLayer::kTagDraftClose));
    app_.advance(1.0);
    EXPECT_NE(app_.runningScene(), scene_.get());
}

TEST_F(DraftMenuNetTest, ATrialOfARepublishedLevelIsNotAFinishOfThePublishedOne) {
    // The published level 100077 was finished in 40 s; the player edits it again and tries it in 5 s.
    StateManager::getInstance().setFinishTime(100077, 40);
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    const int finishedBefore = mine->getFinishCount();
    solveDraft(100077, 5.0);
    finishRequests();
    ASSERT_TRUE(scene_->getGameOverLayer()->getDraftMenu());
    EXPECT_EQ(StateManager::getInstance().getFinishTime(100077), 40.f) << "no new best time";
    EXPECT_EQ(sent("POST", "/api/levels/100077/finished"), 0u) << "no time posted";
    EXPECT_EQ(mine->getFinishCount(), finishedBefore);
    EXPECT_FALSE(mine->hasNewFinished());
}
