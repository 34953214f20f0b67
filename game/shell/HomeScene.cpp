/*
 * Assembles the home screen from four tab contents, a tab bar and a shared background, and keeps
 * them in step. A tab choice goes through the tab bar, whose callback deactivates the old content,
 * activates the new one and decides which background layers draw. While the scene is entered it
 * also listens to the pet and friend data, which drive the bar's visibility and its badge. The
 * current tab and that tab's own state are saved as JSON, from which a later scene is rebuilt.
 */
#include "game/shell/HomeScene.h"

#include "engine/nodes/LayerColor.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerKeyboard.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"
#include "game/daily/DailyEntry.h"
#include "game/gallery/HotContent.h"
#include "game/gallery/MineContent.h"
#include "game/online/FriendManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/FirstTabContent.h"
#include "game/pethome/PetHomeBg.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/shell/HomeTabBar.h"
#include "game/shell/SettingDrawer.h"
#include "game/shop/ShopEntry.h"
#include "game/social/FriendContent.h"
#include "game/ui/Align.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/ConfirmDialog.h"
#include "game/ui/KPQButton.h"
#include "game/ui/SceneStack.h"
#include "game/ui/SubTabView.h"

namespace game {

namespace {

constexpr uint32_t kBackdropColor = 0xFFD5E1F3;

// Saved JSON may lack the tab or hold something else there. The type is checked before get<int>(),
// which throws on a value that is not a number; a missing, non-integer or out-of-range tab becomes
// 0.
int tabOf(const nlohmann::json& json) {
    auto it = json.find("tab");
    if (it == json.end() || !it->is_number_integer())
        return 0;
    const int tab = it->get<int>();
    return tab >= 0 && tab < HomeTabBar::kTabCount ? tab : 0;
}

} // namespace

HomeScene::State* HomeScene::State::create(nlohmann::json json) {
    auto* state = new State();
    // Anything but an object is replaced by an empty one, because setTab writes by key and that
    // throws on an array or a string.
    state->json_ = json.is_object() ? std::move(json) : nlohmann::json::object();
    state->autorelease();
    return state;
}

eng::Scene* HomeScene::State::restore() {
    return HomeScene::create(json_);
}

void HomeScene::State::setTab(int tab) {
    json_["tab"] = tab;
    // A null content makes initWithJson skip restoreState, so the new tab opens in its default
    // state.
    json_["content"] = nullptr;
}

HomeScene* HomeScene::create() {
    return create(nlohmann::json::object());
}

HomeScene* HomeScene::create(const nlohmann::json& json) {
    auto* scene = new HomeScene();
    if (!scene->initWithJson(json)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

void HomeScene::installHomeFactory() {
    SceneStack::setHomeFactory([] { return HomeScene::create(); });
}

// Order matters here: the contents and the tab bar must exist before the first tab is selected,
// and saved content is restored before its tab becomes active. Returning false makes create
// release the half-built scene and return null.
bool HomeScene::initWithJson(const nlohmann::json& json) {
    if (!Scene::init())
        return false;
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    backdrop_ = eng::LayerColor::create(eng::Color4B::fromArgb(kBackdropColor), screen.width, screen.height);
    addChild(backdrop_, -10);
    world_ = PetHomeBg::create();
    if (world_)
        addChild(world_, -5);

    FirstTabContent* petHome = FirstTabContent::create();
    // Each content is held twice, as the node to add to the scene and as the TabContent interface
    // to switch and save. The scene's child list keeps the nodes alive, while contents_ holds bare
    // pointers.
    std::array<std::pair<eng::Node*, TabContent*>, 4> contents = {
        {{petHome, petHome}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}}};
    HotContent* hot = HotContent::create();
    MineContent* mine = MineContent::create();
    FriendContent* friends = FriendContent::create();
    contents[1] = {hot, hot};
    contents[2] = {mine, mine};
    contents[3] = {friends, friends};
    for (size_t i = 0; i < contents_.size(); ++i) {
        if (!contents[i].first)
            return false;
        contents_[i] = contents[i].second;
        addChild(contents[i].first);
    }

    tabBar_ = HomeTabBar::create();
    if (!tabBar_)
        return false;
    addChild(tabBar_, kTabBarZOrder);
    // Set before setCurrentTab below, so that the initial selection also arrives in onTabChanged
    // and activates its content.
    tabBar_->setCallBack([this](int tab) { onTabChanged(tab); });

    auto* coins = CoinHudButton::create();
    if (!coins)
        return false;
    addChild(coins, kTabBarZOrder);
    Align(coins).rightMargin(14).topMargin(24);
    coinButton_ = coins;

    // The gear opens the settings drawer.
    auto* settings = KPQButton::create("pet/btn_setting.png");
    settings->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        SettingDrawer::show();
    });
    addChild(settings, kTabBarZOrder);
    Align(settings).leftMargin(24).topMargin(26);
    settingsButton_ = settings;

    const int tab = tabOf(json);
    if (auto content = json.find("content"); content != json.end() && !content->is_null())
        contents_[size_t(tab)]->restoreState(*content);
    tabBar_->setCurrentTab(tab);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* event) {
        if (key != eng::KeyCode::kBack)
            return;
        // Keeps the key from reaching further listeners once the home screen has taken it.
        event->stopPropagation();
        onBackKey();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    setTabHidden(!PetData::load()->shouldShowTabs());
    showEntryDialog();
    return true;
}

HomeScene::~HomeScene() {
    // The listener lists know the scene by its bare address, so it must be gone from both before
    // the memory is freed.
    PetData::load()->removeListener(this);
    FriendManager::getInstance().removeListener(this);
}

void HomeScene::onEnter() {
    Scene::onEnter();
    // Removing first keeps the scene from being registered twice if it is entered again.
    PetData::load()->removeListener(this);
    PetData::load()->addListener(this);
    FriendManager::getInstance().removeListener(this);
    FriendManager::getInstance().addListener(this);
    // Friend news that came while the scene was off screen went unheard, so the badge is recounted
    // on entry.
    updateFriendBadge();
}

void HomeScene::onExit() {
    PetData::load()->removeListener(this);
    FriendManager::getInstance().removeListener(this);
    Scene::onExit();
}

void HomeScene::onFriendsChanged() {
    updateFriendBadge();
}

void HomeScene::onFansChanged() {
    updateFriendBadge();
}

void HomeScene::onNewFansSeen() {
    updateFriendBadge();
}

void HomeScene::updateFriendBadge() {
    const FriendManager& friends = FriendManager::getInstance();
    // Both kinds of news share one number: 3 new fans and 2 new levels show 5, and a sum of 0
    // clears the badge.
    const int count = int(friends.getNewFans().size()) + friends.getAllNewCreateCount();
    if (count > 0)
        tabBar_->showRedPoint(count);
    else
        tabBar_->clearRedPoint();
}

void HomeScene::onPetStateChanged() {
    setTabHidden(!PetData::load()->shouldShowTabs());
}

// Called from initWithJson, before the scene has been handed to anyone, so the dialog is put on a
// 0.2 s timer of the scene instead of opening at once. Every branch returns, which limits a new
// home scene to one dialog.
void HomeScene::showEntryDialog() {
    // In order, the first that applies: the bus station, the return dialog, the check-in, the daily
    // invitation, the hunger dialog.
    PetData* pet = PetData::load();
    if (pet->isLeaving()) {
        // Below level 4 the dog is back at once and the return dialog opens instead.
        scheduleOnce([](float) { showBusStation(); }, 0.2f, "entryDialog");
        return;
    }
    if (pet->getState() == PetData::kBack || pet->isBack()) {
        scheduleOnce([](float) { FirstTabContent::showReturn(); }, 0.2f, "entryDialog");
        return;
    }
    if (isCheckInReady()) {
        scheduleOnce([](float) { showCheckIn(); }, 0.2f, "entryDialog");
        return;
    }
    if (isDailyDialogReady()) {
        scheduleOnce([](float) { showDailyDialog(); }, 0.2f, "entryDialog");
        return;
    }
    if (pet->shouldAskFeed()) {
        scheduleOnce([](float) { showHungryDialog(); }, 0.2f, "entryDialog");
        return;
    }
}

void HomeScene::onTabChanged(int tab) {
    // Choosing the current tab again must not restart its content. currentTab_ starts at -1, so
    // the first selection passes this test even for tab 0, and there is no old content to
    // deactivate.
    if (tab == currentTab_)
        return;
    if (currentTab_ >= 0)
        contents_[size_t(currentTab_)]->deactive();
    currentTab_ = tab;
    contents_[size_t(tab)]->active();
    updateBackground();
}

void HomeScene::updateBackground() {
    const bool tabCovers = currentTab_ >= 0 && contents_[size_t(currentTab_)]->coversScreen();
    if (world_)
        world_->setVisible(!tabCovers);
    // The backdrop draws only if neither the tab nor the world covers the screen. With an
    // uncovering tab and no world, or one smaller than the screen, it fills what would stay bare.
    backdrop_->setVisible(!tabCovers && !(world_ && world_->coversScreen()));
}

void HomeScene::setTab(int tab) {
    // currentTab_ is left to onTabChanged, so that bar, content and background change together.
    tabBar_->setCurrentTab(tab);
}

void HomeScene::setTabHidden(bool hidden) {
    tabBar_->setVisible(!hidden);
    // The bar is opaque: the dog's world need not draw under it.
    if (world_)
        world_->setCoveredBottom(hidden ? 0.f : HomeTabBar::kHeight, tabBar_);
}

const std::vector<eng::Widget*>& HomeScene::getTabItems() const {
    return tabBar_->getItems();
}

TabContent* HomeScene::getTabContent(int tab) const {
    return tab >= 0 && tab < int(contents_.size()) ? contents_[size_t(tab)] : nullptr;
}

void HomeScene::showHot() {
    setTab(1);
    // The page is picked only if the content really has sub-tabs; otherwise just the tab changes.
    if (auto* hot = dynamic_cast<SubTabView*>(contents_[1]))
        hot->selectPage(0);
}

void HomeScene::showPetHome() {
    setTab(0);
}

SceneState* HomeScene::getState() {
    // Two-element lists starting with a string make this a JSON object, such as {"tab": 2,
    // "content": null}. The active tab then fills "content" in place; the other tabs' states are
    // not saved. Before any selection, tab 0 is recorded.
    nlohmann::json json = {{"tab", currentTab_ < 0 ? 0 : currentTab_}, {"content", nullptr}};
    if (currentTab_ >= 0)
        contents_[size_t(currentTab_)]->saveState(json["content"]);
    return State::create(std::move(json));
}

void HomeScene::onBackKey() {
    // Only the left answer leaves the game; with any other result the player stays on the home
    // screen.
    ConfirmDialog::show(151, 153, 131, 132, [](int result) {
        if (result == ConfirmDialog::kLeft)
            nimbo::exit();
    });
}

} // namespace game
