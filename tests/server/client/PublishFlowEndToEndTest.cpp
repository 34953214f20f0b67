// Publishing through the naming dialog against a real tessaly-server process: a level drawn in the editor
// is named, published, found in the server's recent list, opened from its share link and removed; the
// server's checks refuse a level in words the player reads; a network failure keeps the draft.
#include "tests/server/client/LiveServerFixture.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/SavedSearchPaths.h"

#include "game/base/BuildConfig.h"
#include "game/base/StringTable.h"
#include "game/editor/UploadDialog.h"
#include "game/library/DraftData.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/UrlManager.h"
#include "game/online/AccountManager.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/WaitingDialog.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;

namespace {

// Each test starts with a signed-in player named Ann, a draft on disk and a running empty scene.
// submit drives the naming dialog through one full exchange; the tests then compare the level, the
// draft file, the lists and the toast.
class PublishFlowEndToEndTest : public servertest::LiveServerFixture {
protected:
    void SetUp() override {
        LiveServerFixture::SetUp();
        host_.setText("getCountry", "NO");
        host_.setText("getTimeZone", "Europe/Oslo");
        // A failed assertion inside startServer returns only from startServer; this wrapper ends
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(startServer());
        // Set after startServer, which has by then saved the configuration, so the base TearDown
        // puts this address back too.
        nimbo::BuildConfig::shared().webSiteUrl = "https://tessaly.example/";
        searchPaths_.use();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        app_->runScene(eng::Scene::create());
        app_->tick();
        UrlManager::getInstance().reset();
        // The second hook records the level a link opens instead of playing it. It captures this
        // fixture, so TearDown has to put the previous hooks back.
        previousHooks_ = UrlManager::installHooks(
            {nullptr, [this](LevelData* level) { opened_ = level; }, nullptr, nullptr});

        // A player with a nick name, and a draft on disk.
        std::optional<bool> ok;
        AccountManager::getInstance()->signInAnonymously([&](bool result) { ok = result; });
        finishRequests();
        // Comparing with an optional tells a callback that never ran (empty) from one that
        // reported failure (false).
        ASSERT_EQ(ok, std::optional<bool>(true));
        // Cleared so that the sign-in's true can't pass for the answer to updateInfo.
        ok.reset();
        AccountManager::getInstance()->updateInfo("Ann", "", [&](bool result) { ok = result; });
        finishRequests();
        ASSERT_EQ(ok, std::optional<bool>(true));
        DraftData::save({{"name", "draft"}});
        finishRequests();
        ASSERT_TRUE(draftExists());
    }

    // Outstanding requests finish first, while the hook and opened_ can still take a late result.
    // The hooks are then restored and the level released before the base class unloads the
    // managers and drops the app.
    void TearDown() override {
        finishRequests();
        app_->advance(1.0);
        opened_ = nullptr;
        UrlManager::installHooks(std::move(previousHooks_));
        UrlManager::getInstance().reset();
        LiveServerFixture::TearDown();
    }

    static bool draftExists() {
        return eng::FileUtils::getInstance().isFileExist(eng::FileUtils::getInstance().getWritablePath() +
                                                         DraftData::kFileName);
    }
    std::string toastText() const { return testsupport::toastText(app_->runningScene()); }
    // Names the level in the dialog and submits.
    UploadDialog* submit(LevelData* level, const std::string& typed) {
        // Returns the dialog even when publishing was refused, so that the test can ask whether it
        // was dismissed. A null dialog is an EXPECT with an early return because ASSERT macros
        // need a void function.
        UploadDialog* dialog = UploadDialog::showDelayed(level, 0.f);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        // The reference keeps the dialog alive after it is dismissed, since callers go on using
        // the raw pointer.
        dialogs_.push_back(dialog);
        app_->advance(0.6);
        dialog->getField()->setText(typed);
        dialog->submit();
        // The waiting dialog has to be up as soon as submit returns, before any reply is handled,
        // and gone 0.1 s after the replies are in.
        EXPECT_TRUE(WaitingDialog::isShowing());
        finishRequests();
        app_->advance(0.1);
        EXPECT_FALSE(WaitingDialog::isShowing());
        return dialog;
    }

    // A picture as the editor makes it for its trial play, in the player's own list.
    static LevelData* drawLevel(const std::string& name, int pieces = 3) {
        // Hides the base helper to supply the player's own list as the source. That does not enter
        // the level in the list: after a refused upload its count is still 0.
        return LiveServerFixture::drawLevel(name, LevelManager::getInstance().getMyLevels(), pieces);
    }

    testsupport::SavedSearchPaths searchPaths_;
    UrlManager::Hooks previousHooks_;
    eng::RefPtr<LevelData> opened_;
    std::vector<eng::RefPtr<UploadDialog>> dialogs_;
};

} // namespace

TEST_F(PublishFlowEndToEndTest, PublishedFoundSharedOpenedAndRemoved) {
    eng::RefPtr<LevelData> drawn(drawLevel("Old name"));
    // Drops the events recorded during SetUp, so the comparison below sees only those of
    // publishing.
    host_.clear();
    UploadDialog* dialog = submit(drawn.get(), "  Harbour Lights  ");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isDismissed()) << toastText();
    EXPECT_FALSE(drawn->isTestPlay);
    // A published level has an id of 100000 or more; one that was never accepted keeps 0, as the
    // refusal test checks.
    EXPECT_GT(drawn->id, 99'999);
    EXPECT_FALSE(drawn->shareCode.empty());
    EXPECT_EQ(drawn->getName(), "Harbour Lights") << "trimmed";
    EXPECT_FALSE(draftExists()) << "a published drawing leaves no draft";
    EXPECT_EQ(host_.events(), std::vector<std::string>{"DIY_published"});
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    // The own list holds the drawn object itself, not a copy, hence the pointer comparison.
    EXPECT_EQ(mine->findById(drawn->id), drawn.get());

    // The server's recent list has it, under its trimmed name.
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    ASSERT_TRUE(download(recent));
    ASSERT_NE(recent->findById(drawn->id), nullptr);
    EXPECT_EQ(recent->findById(drawn->id)->getName(), "Harbour Lights");

    // Its share link opens the level with its picture.
    UrlManager::getInstance().openPendingUrl();
    // open only reports that a lookup has begun; the level reaches the hook once finishRequests
    // has handled the reply.
    EXPECT_EQ(UrlManager::getInstance().open(drawn->getShareUrl()), UrlManager::Outcome::kShareLookup);
    finishRequests();
    ASSERT_TRUE(opened_);
    EXPECT_EQ(opened_->id, drawn->id);
    EXPECT_EQ(opened_->getName(), "Harbour Lights");
    EXPECT_TRUE(opened_->data) << "the picture came with the record";

    // Removed: gone from the own list and the server's; the share link then says so.
    std::optional<bool> removed;
    drawn->remove([&](bool ok) { removed = ok; });
    finishRequests();
    EXPECT_EQ(removed, std::optional<bool>(true));
    EXPECT_EQ(mine->findById(drawn->id), nullptr);
    // Downloaded again, so the check is against the server's present list and not the one fetched
    // before the removal.
    ASSERT_TRUE(download(recent));
    EXPECT_EQ(recent->findById(drawn->id), nullptr);
    // Emptied first, or the level from the earlier opening would hide a link that opens nothing.
    // The RefPtr in drawn keeps the removed level usable for its share link.
    opened_ = nullptr;
    UrlManager::getInstance().open(drawn->getShareUrl());
    finishRequests();
    EXPECT_FALSE(opened_);
    // The same text that refusalText gives for not_found.
    EXPECT_EQ(toastText(), L_STR(705));
}

TEST_F(PublishFlowEndToEndTest, TheServersChecksRefuseInWordsAndTheDraftStays) {
    // Two pieces of 4 and 8 blocks cover the picture but are too few for the server: 713 is the
    // text for too_few_pieces.
    eng::RefPtr<LevelData> drawn(drawLevel("Two pieces", 2));
    UploadDialog* dialog = submit(drawn.get(), "Two pieces");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isDismissed()) << "open for another try";
    EXPECT_EQ(toastText(), L_STR(713));
    // A refusal must leave the level as it was before the attempt: still a trial play, id 0, draft
    // on disk and absent from the own list.
    EXPECT_TRUE(drawn->isTestPlay);
    EXPECT_EQ(drawn->id, 0);
    EXPECT_TRUE(draftExists());
    EXPECT_EQ(LevelManager::getInstance().getMyLevels()->getCount(), 0);
}

TEST_F(PublishFlowEndToEndTest, ANameOfSpacesKeepsTheNameAndANetworkFailureKeepsTheDraft) {
    eng::RefPtr<LevelData> drawn(drawLevel("Lighthouse"));
    // Stopped before submitting, so the upload finds no server. The reset keeps the base TearDown
    // from stopping it a second time.
    EXPECT_EQ(server_->stop(), 0);
    server_.reset();
    UploadDialog* dialog = submit(drawn.get(), "    ");
    ASSERT_TRUE(dialog);
    // Trimming four spaces leaves nothing, so the old name stays, yet the upload is still
    // attempted and fails with text 121.
    EXPECT_EQ(drawn->getName(), "Lighthouse");
    EXPECT_FALSE(dialog->isDismissed());
    EXPECT_EQ(toastText(), L_STR(121));
    EXPECT_TRUE(drawn->isTestPlay);
    EXPECT_TRUE(draftExists());
}

// Needs no fixture: refusalText is called directly with an error code. Codes may share a text, as
// pieces_overlap and no_upload_path share 709; the streamed code names the failing row.
TEST(UploadDialogRefusals, EachServerRefusalHasItsWords) {
    const struct {
        const char* error;
        int text;
    } cases[] = {{"", 121},           {"bad_reply", 121},         {"name_too_long", 707}, {"rate_limited", 708},
                 {"too_few_pieces", 713}, {"piece_too_tall", 714}, {"not_author", 712},
                 {"not_found", 705},  {"session_required", 715}, {"pieces_overlap", 709}, {"no_upload_path", 709}};
    for (const auto& c : cases)
        EXPECT_EQ(UploadDialog::refusalText(c.error), c.text) << c.error;
}
