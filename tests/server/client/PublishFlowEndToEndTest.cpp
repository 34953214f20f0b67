// Publishing through the naming dialog against a real tessaly-server process: a level drawn in the editor
// is named, published, found in the server's recent list, opened from its share link and removed; the
// server's checks refuse a level in words the player reads; a network failure keeps the draft.
#include "tests/server/ServerProcess.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/NodeSearch.h"
#include "tests/support/RecordingHost.h"

#include "game/base/BuildConfig.h"
#include "game/base/StringTable.h"
#include "game/editor/UploadDialog.h"
#include "game/library/DraftData.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/library/UrlManager.h"
#include "game/online/AccountManager.h"
#include "game/online/FriendManager.h"
#include "game/pet/PetData.h"
#include "game/storage/DbHelper.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;

namespace {

class PublishFlowEndToEndTest : public testsupport::GameStorageFixture {
protected:
    void SetUp() override {
        GameStorageFixture::SetUp();
        app_.emplace();
        host_.setText("getCountry", "NO");
        host_.setText("getTimeZone", "Europe/Oslo");
        server_.emplace(serverDir_, "server", (serverDir_.path() / "server.db").string());
        const int port = server_->port();
        ASSERT_GT(port, 0) << "tessaly-server did not start";
        auto& config = nimbo::BuildConfig::shared();
        previous_ = config;
        config.apiBaseUrl = "http://127.0.0.1:" + std::to_string(port) + "/api/";
        config.webSiteUrl = "https://tessaly.example/";
        config.adminToken.clear();
        unloadManagers();
        savedPaths_ = eng::FileUtils::getInstance().getSearchPaths();
        eng::FileUtils::getInstance().setSearchPaths({TESSALY_RES_DIR});
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist"));
        app_->runScene(eng::Scene::create());
        app_->tick();
        UrlManager::getInstance().reset();
        previousHooks_ = UrlManager::installHooks(
            {nullptr, [this](LevelData* level) { opened_ = level; }, nullptr, nullptr});

        // A player with a nick name, and a draft on disk.
        std::optional<bool> ok;
        AccountManager::getInstance()->signInAnonymously([&](bool result) { ok = result; });
        finishRequests();
        ASSERT_EQ(ok, std::optional<bool>(true));
        ok.reset();
        AccountManager::getInstance()->updateInfo("Ann", "", [&](bool result) { ok = result; });
        finishRequests();
        ASSERT_EQ(ok, std::optional<bool>(true));
        DraftData::save({{"name", "draft"}});
        finishRequests();
        ASSERT_TRUE(draftExists());
    }

    void TearDown() override {
        finishRequests();
        app_->advance(1.0);
        opened_ = nullptr;
        UrlManager::installHooks(std::move(previousHooks_));
        UrlManager::getInstance().reset();
        unloadManagers();
        app_.reset();
        eng::FileUtils::getInstance().setSearchPaths(savedPaths_);
        nimbo::BuildConfig::shared() = previous_;
        if (server_) {
            EXPECT_EQ(server_->stop(), 0) << "a clean stop";
        }
        GameStorageFixture::TearDown();
    }

    void finishRequests() { app_->runUntilIdle(); }
    static bool draftExists() {
        return eng::FileUtils::getInstance().isFileExist(eng::FileUtils::getInstance().getWritablePath() +
                                                         DraftData::kFileName);
    }
    static void unloadManagers() {
        LevelManager::unload();
        AccountManager::unload();
        FriendManager::unload();
        StateManager::unload();
        SecureSettings::unload();
        PetData::unload();
        DbHelper::close();
    }
    std::string toastText() const { return testsupport::toastText(app_->runningScene()); }
    bool download(LevelDataSource* list) {
        std::optional<bool> ok;
        list->download([&](bool result) { ok = result; });
        finishRequests();
        return ok.value_or(false);
    }

    // A picture as the editor makes it for its trial play, in the player's own list: a 4 x 3 block cut
    // into `pieces` pieces (2 or 3).
    LevelData* drawLevel(const std::string& name, int pieces = 3) {
        LevelData* level = LevelData::create();
        level->isTestPlay = true;
        level->setSpeed(0.5f);
        std::vector<std::vector<BlockData>> shapes = {
            {{0, 0, {1, 2}}, {1, 0, {1, 2}}, {0, 1, {3, 3}}, {0, 2, {3, 4}}},
            {{2, 0, {4}}, {3, 0, {4}}, {3, 1, {5}}, {3, 2, {5}}},
            {{1, 1, {6}}, {2, 1, {6}}, {1, 2, {7}}, {2, 2, {7}}},
        };
        if (pieces == 2) {
            shapes[1].insert(shapes[1].end(), shapes[2].begin(), shapes[2].end());
            shapes.pop_back();
        }
        for (const auto& blocks : shapes) {
            ShapeData& shape = level->addShape();
            shape.blocks = blocks;
            shape.normalize();
        }
        level->setName(name);
        level->source = LevelManager::getInstance().getMyLevels();
        return level;
    }
    // Names the level in the dialog and submits.
    UploadDialog* submit(LevelData* level, const std::string& typed) {
        UploadDialog* dialog = UploadDialog::showDelayed(level, 0.f);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return nullptr;
        dialogs_.push_back(dialog);
        app_->advance(0.6);
        dialog->getField()->setText(typed);
        dialog->submit();
        EXPECT_TRUE(WaitingDialog::isShowing());
        finishRequests();
        app_->advance(0.1);
        EXPECT_FALSE(WaitingDialog::isShowing());
        return dialog;
    }

    testsupport::TempDir serverDir_;
    testsupport::RecordingHost host_;
    std::optional<eng::HeadlessApp> app_;
    std::optional<servertest::ServerProcess> server_;
    eng::AutoreleasePool pool_;
    nimbo::BuildConfig previous_;
    std::vector<std::string> savedPaths_;
    UrlManager::Hooks previousHooks_;
    eng::RefPtr<LevelData> opened_;
    std::vector<eng::RefPtr<UploadDialog>> dialogs_;
};

} // namespace

TEST_F(PublishFlowEndToEndTest, PublishedFoundSharedOpenedAndRemoved) {
    eng::RefPtr<LevelData> drawn(drawLevel("Old name"));
    host_.clear();
    UploadDialog* dialog = submit(drawn.get(), "  Harbour Lights  ");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isDismissed()) << toastText();
    EXPECT_FALSE(drawn->isTestPlay);
    EXPECT_GT(drawn->id, 99'999);
    EXPECT_FALSE(drawn->shareCode.empty());
    EXPECT_EQ(drawn->getName(), "Harbour Lights") << "trimmed";
    EXPECT_FALSE(draftExists()) << "a published drawing leaves no draft";
    EXPECT_EQ(host_.events(), std::vector<std::string>{"DIY_published"});
    LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
    EXPECT_EQ(mine->findById(drawn->id), drawn.get());

    // The server's recent list has it, under its trimmed name.
    LevelDataSource* recent = LevelManager::getInstance().getRecents();
    ASSERT_TRUE(download(recent));
    ASSERT_NE(recent->findById(drawn->id), nullptr);
    EXPECT_EQ(recent->findById(drawn->id)->getName(), "Harbour Lights");

    // Its share link opens the level with its picture.
    UrlManager::getInstance().openPendingUrl();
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
    ASSERT_TRUE(download(recent));
    EXPECT_EQ(recent->findById(drawn->id), nullptr);
    opened_ = nullptr;
    UrlManager::getInstance().open(drawn->getShareUrl());
    finishRequests();
    EXPECT_FALSE(opened_);
    EXPECT_EQ(toastText(), L_STR(705));
}

TEST_F(PublishFlowEndToEndTest, TheServersChecksRefuseInWordsAndTheDraftStays) {
    eng::RefPtr<LevelData> drawn(drawLevel("Two pieces", 2));
    UploadDialog* dialog = submit(drawn.get(), "Two pieces");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isDismissed()) << "open for another try";
    EXPECT_EQ(toastText(), L_STR(713));
    EXPECT_TRUE(drawn->isTestPlay);
    EXPECT_EQ(drawn->id, 0);
    EXPECT_TRUE(draftExists());
    EXPECT_EQ(LevelManager::getInstance().getMyLevels()->getCount(), 0);
}

TEST_F(PublishFlowEndToEndTest, ANameOfSpacesKeepsTheNameAndANetworkFailureKeepsTheDraft) {
    eng::RefPtr<LevelData> drawn(drawLevel("Lighthouse"));
    EXPECT_EQ(server_->stop(), 0);
    server_.reset();
    UploadDialog* dialog = submit(drawn.get(), "    ");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(drawn->getName(), "Lighthouse");
    EXPECT_FALSE(dialog->isDismissed());
    EXPECT_EQ(toastText(), L_STR(121));
    EXPECT_TRUE(drawn->isTestPlay);
    EXPECT_TRUE(draftExists());
}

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
