#include "game/shell/ScreenDirectory.h"
#include "game/pethome/PictureBookScene.h"
#include "game/pethome/PicturePage.h"
#include "game/shop/CheckInDialog.h"
#include "game/shop/ShopDialog.h"

#include "engine/platform/AsyncTaskPool.h"
#include "engine/base/Clock.h"
#include "game/editor/UploadDialog.h"
#include "game/gallery/AdminScene.h"
#include "game/library/LevelData.h"
#include "game/play/GameOverLayer.h"
#include "game/play/GameScene.h"

#include <nlohmann/json.hpp>

#include "engine/render/SpriteFrameCache.h"
#include "game/base/BuildConfig.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetBackDialog.h"
#include "game/storage/EncryptedFile.h"
#include "game/shell/HomeScene.h"
#include "game/shell/HomeTabBar.h"
#include "game/ui/SceneStack.h"

#include "tests/support/ShellSceneFixture.h"

using namespace game;

namespace {

struct ScreenDirectorySceneTest : testsupport::ShellSceneFixture {};

} // namespace

// Each home tab opens with the shared sheets loaded, the way the splash hands over to home; back from it
// asks before leaving, as on the home the player reaches. The dog's home shows the tab bar as the data
// directory decides (a new dog's home hides it, a dog of level 3 shows it); the other tabs always show it.
TEST_F(ScreenDirectorySceneTest, HomeTabsOpenByName) {
    const struct {
        const char* name;
        int level; // the dog's level; 0 = a fresh install
        int tab;
        bool bar;
    } cases[] = {{"home", 0, 0, false}, {"hot", 0, 1, true},    {"mine", 0, 2, true},
                 {"friends", 0, 3, true}, {"home", 3, 0, true}}; // the dog's record last: the rest are fresh
    for (const auto& c : cases) {
        const std::string label = std::string(c.name) + " at level " + std::to_string(c.level);
        if (c.level > 0) {
            eng::AsyncTaskPool::getInstance().waitUntilIdle();
            const int64_t now = eng::Clock::nowSeconds();
            ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey,
                                                   {{"lv", c.level}, {"feed", now}, {"drink", now}}));
            PetData::unload();
        }
        ASSERT_TRUE(testsupport::openScreen(c.name)) << label;
        app->advanceFrames(2);
        auto* home = dynamic_cast<HomeScene*>(app->runningScene());
        ASSERT_NE(home, nullptr) << label;
        EXPECT_EQ(home->getCurrentTab(), c.tab) << label;
        EXPECT_EQ(home->getTabBar()->isVisible(), c.bar) << label;
        EXPECT_TRUE(home->getTabBar()->isTabSelected(c.tab)) << label;
        EXPECT_NE(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("tab/ic_hot_nor.png"), nullptr);
        // The home factory is installed: going back with nothing in the history makes a new home.
        SceneStack::clear();
        EXPECT_TRUE(SceneStack::back()) << label;
    }
}

// A dog back from its trip hides the tab bar on every tab, and the home shows its return dialog over the
// tab it opens on, as when the player comes back to that tab just after the trip ended. The dialog shows
// the dog, not the cat that stands in for it while it is away.
TEST_F(ScreenDirectorySceneTest, AReturnedDogsDialogShowsOverTheTabWithoutTheTabBar) {
    const int64_t now = eng::Clock::nowSeconds();
    // Level 1 with its 15 bricks: back at once with a gift.
    ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey,
                                           {{"lv", 1}, {"exp", 15}, {"feed", now}, {"drink", now}}));
    PetData::unload();
    ASSERT_EQ(PetData::load()->getState(), PetData::kBack);
    ASSERT_TRUE(testsupport::openScreen("mine"));
    app->advance(0.5);
    auto* home = dynamic_cast<HomeScene*>(app->runningScene());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getCurrentTab(), 2);
    EXPECT_FALSE(home->getTabBar()->isVisible());
    PetBackDialog* back = PetBackDialog::getShowing();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->getDog(), nullptr);
    EXPECT_EQ(back->getDog()->getAnimation(), kPetIdle) << "the dog, not the cat";
}

TEST_F(ScreenDirectorySceneTest, ARequestWithoutAnOpenerIsRefused) {
    std::string error;
    EXPECT_FALSE(ScreenDirectory::open({}, error));
    EXPECT_FALSE(error.empty());
    // A row of a screen not built yet (every row of the table has its opener now).
    const ScreenDirectory::Screen unbuilt{"unbuilt", "a screen still to build", nullptr};
    error.clear();
    EXPECT_FALSE(ScreenDirectory::open({&unbuilt, 0}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(app->runningScene(), nullptr);
}

// The economy's screens open over the home scene, as the coin badge and the gift box open them.
TEST_F(ScreenDirectorySceneTest, TheShopAndTheCalendarOpenOverTheHome) {
    for (const char* name : {"shop", "checkin"}) {
        ASSERT_TRUE(testsupport::openScreen(name));
        app->advance(0.5);
        auto* home = dynamic_cast<HomeScene*>(app->runningScene());
        ASSERT_NE(home, nullptr) << name;
        bool shown = false;
        for (const auto& child : home->getChildren())
            shown |= std::string(name) == "shop" ? dynamic_cast<ShopDialog*>(child.get()) != nullptr
                                                 : dynamic_cast<CheckInDialog*>(child.get()) != nullptr;
        EXPECT_TRUE(shown) << name;
    }
}

// The photo book opens over the home as its album button pushes it; a new player's dog has brought
// nothing, so every place of the first page waits for a photo, and back leads home.
TEST_F(ScreenDirectorySceneTest, PhotoBookOpensOverTheHome) {
    ASSERT_TRUE(testsupport::openScreen("photos"));
    app->advance(0.8);
    auto* book = dynamic_cast<PictureBookScene*>(app->runningScene());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->getPage(0));
    EXPECT_EQ(book->getPage(0)->getPhoto(0), -1);
    EXPECT_EQ(book->getPage(0)->getPhoto(1), -1);
    EXPECT_TRUE(SceneStack::back());
    app->advance(0.8);
    EXPECT_NE(dynamic_cast<HomeScene*>(app->runningScene()), nullptr);
}

// The administrator's screen opens over the home in an administrator build only.
TEST_F(ScreenDirectorySceneTest, TheAdministratorsScreenNeedsAnAdministratorBuild) {
    std::string error;
    auto request = ScreenDirectory::find("admin", error);
    ASSERT_TRUE(request) << error;
    nimbo::BuildConfig::shared().adminToken.clear();
    EXPECT_FALSE(ScreenDirectory::open(*request, error));
    EXPECT_NE(error.find("adminToken"), std::string::npos) << error;

    nimbo::BuildConfig::shared().adminToken = "secret";
    error.clear();
    ASSERT_TRUE(ScreenDirectory::open(*request, error)) << error;
    app->advance(0.5);
    EXPECT_NE(dynamic_cast<AdminScene*>(app->runningScene()), nullptr);
    nimbo::BuildConfig::shared().adminToken.clear();
}

// A drawing's draft menu on its result screen, and its naming dialog at once.
TEST_F(ScreenDirectorySceneTest, TheDraftMenuAndTheNamingDialogOpenOverASolvedDrawing) {
    packageTwoSmallLevels();
    for (const char* name : {"draft:2", "naming:2"}) {
        ASSERT_TRUE(testsupport::openScreen(name));
        app->runUntilIdle();
        app->advance(0.5);
        auto* scene = dynamic_cast<GameScene*>(app->runningScene());
        ASSERT_NE(scene, nullptr) << name;
        EXPECT_TRUE(scene->getLevel()->isTestPlay) << name;
        ASSERT_NE(scene->getGameOverLayer(), nullptr) << name;
        EXPECT_NE(scene->getGameOverLayer()->getDraftMenu(), nullptr) << name;
        bool naming = false;
        for (const auto& child : scene->getChildren())
            naming |= dynamic_cast<UploadDialog*>(child.get()) != nullptr;
        EXPECT_TRUE(naming) << name << ": the naming dialog is on its way or shown";
    }
}
