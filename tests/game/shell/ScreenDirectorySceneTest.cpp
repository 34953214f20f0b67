#include "game/shell/ScreenDirectory.h"
#include "game/shop/CheckInDialog.h"
#include "game/shop/ShopDialog.h"

#include "engine/render/SpriteFrameCache.h"
#include "game/shell/HomeScene.h"
#include "game/shell/HomeTabBar.h"
#include "game/ui/SceneStack.h"

#include "tests/support/ShellSceneFixture.h"

using namespace game;

namespace {

struct ScreenDirectorySceneTest : testsupport::ShellSceneFixture {};

} // namespace

// Each home tab opens on a fresh install with the tab bar showing and the shared sheets loaded, the way
// the splash hands over to home; back from it asks before leaving, as on the home the player reaches.
TEST_F(ScreenDirectorySceneTest, HomeTabsOpenByName) {
    const struct {
        const char* name;
        int tab;
    } cases[] = {{"home", 0}, {"hot", 1}, {"mine", 2}, {"friends", 3}};
    for (const auto& c : cases) {
        std::string error;
        auto request = ScreenDirectory::find(c.name, error);
        ASSERT_TRUE(request) << c.name << ": " << error;
        ASSERT_TRUE(ScreenDirectory::open(*request, error)) << c.name << ": " << error;
        app->advanceFrames(2);
        auto* home = dynamic_cast<HomeScene*>(app->runningScene());
        ASSERT_NE(home, nullptr) << c.name;
        EXPECT_EQ(home->getCurrentTab(), c.tab) << c.name;
        EXPECT_TRUE(home->getTabBar()->isVisible()) << c.name;
        EXPECT_TRUE(home->getTabBar()->isTabSelected(c.tab)) << c.name;
        EXPECT_NE(eng::SpriteFrameCache::getInstance().getSpriteFrameByName("tab/ic_hot_nor.png"), nullptr);
        // The home factory is installed: going back with nothing in the history makes a new home.
        SceneStack::clear();
        EXPECT_TRUE(SceneStack::back()) << c.name;
    }
}

TEST_F(ScreenDirectorySceneTest, ARequestWithoutAnOpenerIsRefused) {
    std::string error;
    EXPECT_FALSE(ScreenDirectory::open({}, error));
    EXPECT_FALSE(error.empty());
    const ScreenDirectory::Screen* unbuilt = nullptr;
    for (const auto& screen : ScreenDirectory::screens())
        if (!screen.open)
            unbuilt = &screen;
    ASSERT_NE(unbuilt, nullptr);
    error.clear();
    EXPECT_FALSE(ScreenDirectory::open({unbuilt, 0}, error));
    EXPECT_EQ(app->runningScene(), nullptr);
}

// The economy's screens open over the home scene, as the coin badge and the gift box open them.
TEST_F(ScreenDirectorySceneTest, TheShopAndTheCalendarOpenOverTheHome) {
    for (const char* name : {"shop", "checkin"}) {
        std::string error;
        auto request = ScreenDirectory::find(name, error);
        ASSERT_TRUE(request) << name << ": " << error;
        ASSERT_TRUE(ScreenDirectory::open(*request, error)) << name << ": " << error;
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
