#pragma once

#include "engine/scene/Scene.h"
#include "game/pet/PetListener.h"
#include "game/online/FriendListener.h"
#include "game/ui/HomeNavigation.h"
#include "game/ui/SceneState.h"
#include "game/ui/Stateful.h"

#include <nlohmann/json.hpp>

#include <array>
#include <vector>

namespace eng {
class Widget;
}

namespace game {

class CoinHudButton;
class HomeTabBar;
class KPQButton;
class PetHomeBg;
class TabContent;
class TitledTabContent;

// The home screen: a tab container (0 pet home, 1 popular, 2 the player's own levels, 3 friends) with the
// tab bar at the bottom. The back key asks whether to leave the game. Its tab and the tab's own state
// survive navigation through HomeScene::State.
class HomeScene : public eng::Scene,
                  public Stateful,
                  public HomeNavigation,
                  public PetListener,
                  public FriendListener {
public:
    static constexpr int kTabBarZOrder = 100;

    // Rebuilds a home scene from {"tab": int, "content": the tab's saved state}.
    class State : public SceneState {
    public:
        static State* create(nlohmann::json json);
        eng::Scene* restore() override;
        // Selects `tab`; the saved content belonged to the old tab and is dropped.
        void setTab(int tab);
        const nlohmann::json& getJson() const { return json_; }

    private:
        nlohmann::json json_;
    };

    // Tab 0.
    static HomeScene* create();
    static HomeScene* create(const nlohmann::json& json);
    // Makes the scene stack return to a new home scene when it has nothing else to return to.
    static void installHomeFactory();

    void setTab(int tab);
    int getCurrentTab() const { return currentTab_; }
    void setTabHidden(bool hidden);
    HomeTabBar* getTabBar() const { return tabBar_; }
    // The tab bar's five item nodes, left to right.
    const std::vector<eng::Widget*>& getTabItems() const override;
    TabContent* getTabContent(int tab) const;
    // The full-screen colour under everything, drawn only where nothing opaque covers the screen: the
    // dog's world on its tab where that world is at least as large as the screen, or a tab with a
    // backdrop of its own.
    eng::Node* getBackdrop() const { return backdrop_; }
    // The dog's world behind the first tab, hidden under the other tabs.
    PetHomeBg* getWorld() const { return world_; }
    // The gear at the top left that opens the settings drawer.
    KPQButton* getSettingsButton() const { return settingsButton_; }
    // The coin badge at the top right.
    CoinHudButton* getCoinButton() const { return coinButton_; }

    void showHot() override;
    void showPetHome() override;
    SceneState* getState() override;

    // The tab bar shows while the dog's state allows it.
    void onPetStateChanged() override;
    // The Friends item's badge counts new fans and new levels of followed players.
    void onFriendsChanged() override;
    void onFansChanged() override;
    void onNewFansSeen() override;
    void onEnter() override;
    void onExit() override;
    ~HomeScene() override;

private:
    // The first of the start-up dialogs that applies.
    void showEntryDialog();
    bool initWithJson(const nlohmann::json& json);
    void onTabChanged(int tab);
    void onBackKey();
    void updateFriendBadge();
    // Shows the backdrop and the dog's world only where the current tab lets them show through.
    void updateBackground();

    std::array<TabContent*, 4> contents_{};
    HomeTabBar* tabBar_ = nullptr;
    KPQButton* settingsButton_ = nullptr;
    CoinHudButton* coinButton_ = nullptr;
    eng::Node* backdrop_ = nullptr;
    PetHomeBg* world_ = nullptr;
    int currentTab_ = -1;
};

} // namespace game
