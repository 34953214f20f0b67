/*
 * Drives the home scene as a player would, with taps, the back key and scene changes, and checks
 * what it shows, stores and reports to the host. The fixture first writes a pet file that lets the
 * tab bar show, then showHome runs a fresh home for each test. Tab wraps the two kinds of tab
 * content behind one set of questions, and expectOnlyTab uses it to compare the scene, the
 * contents and the bar. Tests that leave the home let the app's time run past the transition
 * before they look at the running scene again.
 */
#include "game/shell/HomeScene.h"

#include "engine/nodes/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/base/BuildConfig.h"
#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Sprite.h"
#include "game/pet/PetData.h"
#include "game/pethome/PetHomeBg.h"
#include "game/shell/HomeTabBar.h"
#include "game/shell/SettingDrawer.h"
#include "game/storage/EncryptedFile.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LangDialog.h"
#include "game/ui/LangOption.h"
#include "game/ui/SceneStack.h"
#include "game/ui/SubTabView.h"
#include "game/ui/TextButton.h"
#include "game/ui/TitledTabContent.h"

#include "tests/support/ShellSceneFixture.h"

#include <nlohmann/json.hpp>

using namespace game;

namespace {

struct HomeSceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        // The tab bar's art comes from the shared sheet the splash loads.
        eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("res/v2.plist");
        // SceneStack is later asked to go back with nothing stored, to unwind and to restart, and
        // each of these has to end on a home scene.
        HomeScene::installHomeFactory();
        // A dog of level 3: the tab bar shows (a newer dog keeps the player on its home); it has just eaten
        // and drunk, so no hunger dialog comes up.
        const int64_t now = eng::Clock::nowSeconds();
        ASSERT_TRUE(EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey,
                                               {{"lv", 3}, {"feed", now}, {"drink", now}}));
        // Drops any pet already in memory, so that the home loads the file just written and not a
        // dog left by an earlier test.
        PetData::unload();
    }
    // Without the tick the test would look at the home before the app has run a frame with it. The
    // app holds the scene, so callers use the returned pointer only while that home is still
    // running or stacked.
    HomeScene* showHome(const nlohmann::json& json = nlohmann::json::object()) {
        HomeScene* home = HomeScene::create(json);
        app->runScene(home);
        app->tick();
        return home;
    }
    // Null while another kind of scene runs, which is why the tests assert on it after each
    // transition.
    HomeScene* runningHome() const { return dynamic_cast<HomeScene*>(app->runningScene()); }
    // A tab seen from outside: the pet home shows its title, the other tabs the titles of their pages.
    struct Tab {
        // Borrowed from the home scene; a Tab must not outlive the home it was made from.
        TabContent* content;
        bool isActive() const {
            if (auto* titled = dynamic_cast<TitledTabContent*>(content))
                return titled->isActive();
            // Content that is not a TitledTabContent is taken to be a SubTabView, and the cast is
            // used without a check. A third kind of tab content needs its own branch here and in
            // getTitle.
            return dynamic_cast<SubTabView*>(content)->isActive();
        }
        bool isVisible() const { return dynamic_cast<eng::Node*>(content)->isVisible(); }
        std::string getTitle() const {
            if (auto* titled = dynamic_cast<TitledTabContent*>(content))
                return titled->getTitle();
            // A SubTabView can have several pages; the title of its first page stands for the
            // whole tab.
            return dynamic_cast<SubTabView*>(content)->getTitle(0)->getText();
        }
    };
    Tab tab(HomeScene* home, int index) const { return {home->getTabContent(index)}; }
    // Only `index` is active and visible.
    void expectOnlyTab(HomeScene* home, int index) const {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later lines still run.
        ASSERT_EQ(home->getCurrentTab(), index);
        // The content and the bar keep their selection separately, so both are asked for every
        // index. This catches an old tab left active or visible as well as a new one that was not
        // switched on.
        for (int i = 0; i < HomeTabBar::kTabCount; ++i) {
            EXPECT_EQ(tab(home, i).isActive(), i == index) << i;
            EXPECT_EQ(tab(home, i).isVisible(), i == index) << i;
            EXPECT_EQ(home->getTabBar()->isTabSelected(i), i == index) << i;
        }
    }
};

// Searches depth first: the node itself, then its children in order, and returns the first hit or
// null. The match function is called only on nodes that are already of type T, so it never
// receives null.
template <typename T>
T* findNode(
    eng::Node* root, const std::function<bool(T*)>& match = [](T*) { return true; }) {
    if (auto* node = dynamic_cast<T*>(root); node && match(node))
        return node;
    for (const auto& child : root->getChildren())
        if (T* found = findNode<T>(child.get(), match))
            return found;
    return nullptr;
}

// A screen pushed over home, with nothing to describe.
class OtherScene : public eng::Scene {
public:
    // Autorelease gives up this function's own reference. The scene must be handed to a holder
    // such as SceneStack::push before the pool is drained.
    static OtherScene* create() {
        auto* scene = new OtherScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
};

} // namespace

TEST_F(HomeSceneTest, StartsOnThePetHomeTabWithEveryTabTitled) {
    HomeScene* home = showHome();
    expectOnlyTab(home, 0);
    const char* titles[] = {"Home", "POPULAR", "CREATED", "FOLLOWING"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tab(home, i).getTitle(), titles[i]);
    // There are five items for four tabs, because the middle item is the add button and has no
    // content of its own.
    EXPECT_EQ(home->getTabItems().size(), 5u);
    EXPECT_EQ(home->getTabBar()->getLocalZOrder(), HomeScene::kTabBarZOrder);
}

TEST_F(HomeSceneTest, TappingATabSelectsItAndReportsIt) {
    HomeScene* home = showHome();
    const std::pair<int, const char*> cases[] = {
        {1, "Hot_click"}, {3, "Friends_click"}, {2, "Mine_click"}, {0, "Gallery_click"}};
    // Maps a tab to its place among the bar's items. Item 2 is the add button, so tabs 2 and 3 sit
    // at items 3 and 4.
    const int itemOfTab[] = {0, 1, 3, 4};
    for (auto [index, event] : cases) {
        // Clearing before the tap lets the comparison below demand exactly one event, the one this
        // tap caused.
        host.clear();
        tapNode(home->getTabItems()[size_t(itemOfTab[index])]);
        expectOnlyTab(home, index);
        EXPECT_EQ(host.events(), std::vector<std::string>{event});
    }
}

// Under a tab whose list fills the screen with its own backdrop, neither the dog's world nor the home's
// backdrop is drawn; back on the dog's tab the world shows again. While the tab bar shows, the world's
// ground leaves out the rows under the bar (opaque), and takes them back when the bar hides.
TEST_F(HomeSceneTest, DrawsOnlyTheBackgroundThatShows) {
    HomeScene* home = showHome();
    PetHomeBg* world = home->getWorld();
    ASSERT_TRUE(world && world->getGround() && world->getSky());
    // The node's own origin in world coordinates is its bottom edge, so this gives the height
    // above the screen's bottom at which the ground starts.
    auto lowestRow = [](const eng::Node* node) { return node->convertToWorldSpace({0.f, 0.f}).y; };
    EXPECT_TRUE(world->isVisible());
    EXPECT_FLOAT_EQ(lowestRow(world->getGround()), HomeTabBar::kHeight);
    // The tabs are switched in a row without going back to the dog's tab, so the world must also
    // stay hidden between two list tabs.
    for (int tab : {1, 2, 3}) {
        home->setTab(tab);
        EXPECT_FALSE(world->isVisible()) << tab;
        EXPECT_FALSE(home->getBackdrop()->isVisible()) << tab;
    }
    home->setTab(0);
    EXPECT_TRUE(world->isVisible());
    home->setTabHidden(true);
    EXPECT_FLOAT_EQ(lowestRow(world->getGround()), 0.f);
}

TEST_F(HomeSceneTest, TheMiddleItemSelectsNoTab) {
    HomeScene* home = showHome();
    int added = 0;
    home->getTabBar()->setAddCallBack([&] { ++added; });
    tapNode(home->getTabItems()[HomeTabBar::kAddItemIndex]);
    EXPECT_EQ(added, 1);
    // The callback ran, yet the tab chosen before the tap stays selected, and the add item reports
    // no event itself.
    expectOnlyTab(home, 0);
    EXPECT_TRUE(host.events().empty());
}

TEST_F(HomeSceneTest, StateRestoresTheTab) {
    HomeScene* home = showHome();
    home->setTab(2);
    // The RefPtr keeps the state alive through two restores and the change of tab between them.
    eng::RefPtr<SceneState> state(home->getState());
    EXPECT_EQ(static_cast<HomeScene::State*>(state.get())->getJson()["tab"], 2);
    auto* restored = dynamic_cast<HomeScene*>(state->restore());
    ASSERT_TRUE(restored);
    expectOnlyTab(restored, 2);

    // Content saved for the old tab does not fit the new one, so changing the tab must also drop
    // it. After setTab(3) the JSON holds no content and the restored home opens tab 3.
    static_cast<HomeScene::State*>(state.get())->setTab(3);
    EXPECT_TRUE(static_cast<HomeScene::State*>(state.get())->getJson()["content"].is_null());
    expectOnlyTab(dynamic_cast<HomeScene*>(state->restore()), 3);

    // A damaged state opens the first tab.
    for (const char* json : {R"({"tab": 9})", R"({"tab": "2"})", R"({"tab": -1})", "[]"})
        expectOnlyTab(HomeScene::create(nlohmann::json::parse(json)), 0);
}

TEST_F(HomeSceneTest, PushFromHomeComesBackToTheSameTab) {
    HomeScene* home = showHome();
    home->setTab(3);
    SceneStack::push(OtherScene::create(), kTransitionPushIn, 0.2f);
    // Half a second outlasts the 0.2 second push transition, so the pushed scene is the running
    // one when it is checked.
    app->advance(0.5);
    ASSERT_TRUE(dynamic_cast<OtherScene*>(app->runningScene()));
    // The push stored one entry for the home. Going back uses that entry up, hence the size of 0
    // after the return.
    ASSERT_EQ(SceneStack::size(), 1u);
    EXPECT_TRUE(SceneStack::back());
    app->advance(0.5);
    ASSERT_TRUE(runningHome());
    expectOnlyTab(runningHome(), 3);
    EXPECT_EQ(SceneStack::size(), 0u);

    // With nothing left to return to, back still lands on a new home scene.
    SceneStack::push(OtherScene::create(), kTransitionPushIn, 0.2f);
    app->advance(0.5);
    // Emptying the stack while OtherScene is running takes away the stored home. The new one has
    // no saved tab to restore, so it opens on tab 0 and not on tab 3.
    SceneStack::clear();
    EXPECT_TRUE(SceneStack::back());
    app->advance(0.5);
    ASSERT_TRUE(runningHome());
    expectOnlyTab(runningHome(), 0);
}

TEST_F(HomeSceneTest, UnwindingToHotAndPetHome) {
    showHome();
    SceneStack::push(OtherScene::create(), kTransitionPushIn, 0.2f);
    app->advance(0.5);
    // Unwinding picks the tab itself: the home was left on tab 0 but comes back on tab 1.
    SceneStack::backToHot();
    app->advance(0.5);
    ASSERT_TRUE(runningHome());
    expectOnlyTab(runningHome(), 1);
    HomeScene* home = runningHome();
    SceneStack::backToPetHome();
    // One tick is enough here because no scene is replaced and so no transition has to finish.
    app->tick();
    EXPECT_EQ(runningHome(), home) << "already home: only the tab changes";
    expectOnlyTab(home, 0);
}

TEST_F(HomeSceneTest, LanguageChangeRebuildsHomeInChinese) {
    HomeScene* home = showHome();
    home->setTab(1);
    Settings::setLang(kLanguageChinese);
    SceneStack::restart();
    app->advance(0.5);
    HomeScene* rebuilt = runningHome();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, home);
    expectOnlyTab(rebuilt, 1);
    // Comparing with the string table alone would also pass if the lookup still gave the English
    // text, so the next check rules that out.
    EXPECT_EQ(tab(rebuilt, 1).getTitle(), StringTable::get(76, true));
    EXPECT_NE(tab(rebuilt, 1).getTitle(), "POPULAR");
}

TEST_F(HomeSceneTest, FriendsBadgeShowsCountsFromOne) {
    HomeTabBar* bar = showHome()->getTabBar();
    // The order matters: 0 follows 12 so that a badge already showing text has to go blank. Zero
    // and negative counts give no text, and 1234 is written in full without a cap.
    const std::pair<int, const char*> cases[] = {{1, "1"}, {12, "12"}, {0, ""}, {-3, ""}, {1234, "1234"}};
    for (auto [count, text] : cases) {
        bar->showRedPoint(count);
        EXPECT_EQ(bar->getRedPointText(), text) << count;
    }
    bar->clearRedPoint();
    EXPECT_EQ(bar->getRedPointText(), "");
}

TEST_F(HomeSceneTest, BackKeyAsksBeforeLeavingTheGame) {
    HomeScene* home = showHome();
    struct Case {
        int button;
        bool exits;
    };
    // NO is tried first. It leaves the same home running without a dialog, so the second round can
    // ask the question again and answer YES.
    for (Case c : {Case{ConfirmDialog::kRight, false}, Case{ConfirmDialog::kLeft, true}}) {
        host.clear();
        app->pressBack();
        app->advance(0.5);
        auto* dialog = findNode<ConfirmDialog>(home);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(findNode<eng::Label>(
            dialog, [](eng::Label* l) { return l->getString() == "Are you sure to exit?"; }));
        app->pressBack(); // the open question keeps the back key: no second question
        app->advance(0.5);
        int open = 0;
        // A dismissed dialog may still be a child of the home while it closes, so only dialogs
        // that are not dismissed are counted.
        for (const auto& child : home->getChildren())
            open += dynamic_cast<ConfirmDialog*>(child.get()) &&
                    !static_cast<ConfirmDialog*>(child.get())->isDismissed();
        EXPECT_EQ(open, 1);

        // The tag tells the two buttons apart, and their texts are then checked against the answer
        // expected from each tag.
        KPQButton* button =
            findNode<KPQButton>(dialog, [&](KPQButton* b) { return b->getTag() == c.button; });
        ASSERT_TRUE(button);
        EXPECT_EQ(button->getText(), c.exits ? "YES" : "NO");
        tapNode(button);
        app->advance(0.5);
        // The recording host only notes the exit call, so the home is still the running scene even
        // after YES.
        EXPECT_EQ(host.callsNamed("exit").size(), c.exits ? 1u : 0u) << c.button;
        EXPECT_EQ(app->runningScene(), home);
    }
}

TEST_F(HomeSceneTest, GearOpensTheSettingsDrawer) {
    HomeScene* home = showHome();
    tapNode(home->getSettingsButton());
    app->advance(0.5);
    auto* drawer = findNode<SettingDrawer>(home);
    ASSERT_TRUE(drawer);

    struct Case {
        SettingDrawer::Row row;
        std::function<bool()> stored;
    };
    // Each row is paired with the setting it should change, so every tap is checked in the stored
    // value and in the switch drawn on the row. The second tap puts the setting back to on.
    for (const Case& c : {Case{SettingDrawer::kSound, [] { return Settings::isSoundOn(); }},
                          Case{SettingDrawer::kMusic, [] { return Settings::isMusicOn(); }}}) {
        ASSERT_TRUE(c.stored());
        EXPECT_TRUE(drawer->isSwitchOn(c.row));
        tapNode(drawer->getRow(c.row));
        EXPECT_FALSE(c.stored()) << c.row;
        EXPECT_FALSE(drawer->isSwitchOn(c.row));
        tapNode(drawer->getRow(c.row));
        EXPECT_TRUE(c.stored()) << c.row;
        EXPECT_TRUE(drawer->isSwitchOn(c.row));
    }
    tapNode(drawer->getRow(SettingDrawer::kRate));
    EXPECT_EQ(host.callsNamed("rateApp").size(), 1u);
    tapNode(drawer->getRow(SettingDrawer::kContact));
    EXPECT_EQ(host.callsNamed("sendFeedback").size(), 1u);

    // The x lies 100 units to the right of the panel's edge, so the tap hits no row and closes the
    // drawer.
    app->tap({SettingDrawer::kWidth + 100, 600}); // beside the panel
    app->advance(0.5);
    EXPECT_FALSE(findNode<SettingDrawer>(home));
}

TEST_F(HomeSceneTest, TheDrawersLanguageRowSwitchesTheGameToChinese) {
    HomeScene* home = showHome();
    home->setTab(3);
    tapNode(home->getSettingsButton());
    app->advance(0.5);
    auto* drawer = findNode<SettingDrawer>(home);
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(findNode<eng::Label>(drawer->getRow(SettingDrawer::kLanguage),
                                     [](eng::Label* l) { return l->getString() == "English"; }));
    tapNode(drawer->getRow(SettingDrawer::kLanguage));
    app->advance(0.5);
    auto* dialog = findNode<LangDialog>(home);
    ASSERT_TRUE(dialog);
    LangOption* chinese = nullptr;
    for (LangOption* option : dialog->getOptions())
        if (option->getLanguage() == kLanguageChinese)
            chinese = option;
    ASSERT_TRUE(chinese);
    // Tapping an option only picks it; the OK button is then tapped to apply the choice.
    tapNode(chinese);
    tapNode(dialog->getOkButton());
    // Leaves time for the dialog to close and the home to be rebuilt in the new language, after
    // which the old pointer no longer names the running scene.
    app->advance(1.0);

    EXPECT_EQ(Settings::getLang(), kLanguageChinese);
    HomeScene* rebuilt = runningHome();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, home);
    expectOnlyTab(rebuilt, 3);
    EXPECT_EQ(tab(rebuilt, 3).getTitle(), StringTable::get(81, true));
}

TEST_F(HomeSceneTest, TheCoinBadgeShowsTheBalanceAndLeadsToTheShop) {
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    // A short balance keeps the badge's least width; a long one widens it.
    for (auto [coins, wider] : {std::pair{7, false}, {100, false}, {123456789, true}}) {
        // The balance is stored before the home is created, and each round builds a new home, so
        // the badge is checked as it first appears with that balance.
        SecureSettings::setInt(SecureSettings::kCoinsV2, coins);
        CoinHudButton* badge = showHome()->getCoinButton();
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->getBalanceText(), std::to_string(coins));
        const eng::Rect box = badge->getBoundingBox();
        EXPECT_EQ(box.size.height, CoinHudButton::kHeight);
        if (wider)
            EXPECT_GT(box.size.width, CoinHudButton::kMinWidth) << coins;
        else
            EXPECT_EQ(box.size.width, CoinHudButton::kMinWidth) << coins;
        // The right and top edges stay 14 and 24 units from the screen's edges whatever the width,
        // so a long balance makes the badge grow to the left.
        EXPECT_NEAR(box.maxX(), screen.width - 14, 0.5f) << coins;
        EXPECT_NEAR(box.maxY(), screen.height - 24, 0.5f) << coins;
    }
    host.clear();
    tapNode(runningHome()->getCoinButton());
    EXPECT_EQ(host.events(), (std::vector<std::string>{"Shop_click", "Shop_show"})) << "the shop opened";
}
