#include "game/shell/GameWiring.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "game/base/ScreenHooks.h"
#include "game/base/StringTable.h"
#include "game/economy/AdManager.h"
#include "game/economy/HintStore.h"
#include "game/economy/KPQAd.h"
#include "game/economy/VirtualItem.h"
#include "game/editor/EditorScene.h"
#include "game/big/BigEntry.h"
#include "game/gallery/BuiltinGallery.h"
#include "game/gallery/GalleryEntry.h"
#include "game/library/HelpManager.h"
#include "game/library/LevelDataSource.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/library/UrlManager.h"
#include "game/bridge/HostCallbacks.h"
#include "game/online/AccountManager.h"
#include "game/online/PushManager.h"
#include "game/social/SocialEntry.h"
#include "game/ui/PushDialog.h"
#include "game/online/User.h"
#include "game/pet/PetData.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/play/BasicGame.h"
#include "game/play/BrickAnimation.h"
#include "game/play/GameScene.h"
#include "game/shop/ShopEntry.h"
#include "game/ui/AlertDialog.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/LevelOpener.h"
#include "game/ui/RewardAnimation.h"
#include "game/ui/UrlImageLoader.h"
#include "game/ui/Toast.h"
#include "game/ui/WaitingDialog.h"

namespace game {

namespace {

// How long news held back by a transition waits on the incoming scene.
constexpr float kTransitionSettleSeconds = 0.5f;

// The running scene, or the scene a running transition brings in (not the one it takes away).
eng::Scene* sceneComingOnScreen() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<eng::TransitionScene*>(scene))
        scene = transition->getInScene();
    return scene;
}

// Every call of the host into the game reaches the manager that handles it.
void installHostCallbacks() {
    nimbo::HostCallbacks& host = nimbo::HostCallbacks::shared();
    host.onFacebookRsp = [](const std::string& uid, const std::string& businessToken,
                            const std::string& accessToken, const std::string& name, const std::string& avatar) {
        AccountManager::getInstance()->onFacebookRsp(uid, businessToken, accessToken, name, avatar);
    };
    host.onQQRsp = [](const std::string& uid, const std::string& accessToken, const std::string& name,
                      const std::string& avatar) {
        AccountManager::getInstance()->onQQRsp(uid, accessToken, name, avatar);
    };
    host.openUrl = [](const std::string& url) { UrlManager::getInstance().open(url); };
    host.handlePushMessage = [](const std::string& json) { UrlManager::getInstance().handlePushMsg(json); };
    host.registerPushToken = [](const std::string& token) { PushManager::getInstance().registerToken(token); };
    host.isAdEnabled = [] { return AdManager::getInstance().isEnabled(); };
    host.getUserAge = [] { return AccountManager::getInstance()->getUserAge(); };
    host.onRewardAdStarted = [](int) { AdManager::getInstance().onRewardAdStarted(); };
    host.onRewardAdCompleted = [](int) { AdManager::getInstance().onRewardAdCompleted(); };
    host.onRewardAdClosed = [](int) { AdManager::getInstance().onRewardAdClosed(); };
    host.onRewardAdFailed = [](int) { AdManager::getInstance().onRewardAdFailed(); };
    // The editor takes dropped files while it is on screen; elsewhere the player hears where they go.
    host.onFileDropped = [](const std::string&) { Toast::show(L_STR(710)); };
}

} // namespace

void installGameWiring() {
    installHostCallbacks();
    UrlManager::installHooks({
        [] { EditorScene::showMine(); },
        [](LevelData* level) { GameScene::open(level); },
        [](User* user) { openUserProfile(user); },
        [](const std::string& image, const std::string& action) {
            std::function<void()> open;
            if (!action.empty())
                open = [action] { UrlManager::getInstance().open(action); };
            PushDialog::show(image, std::move(open));
        },
    });
    ScreenHooks::install({
        [] { WaitingDialog::show(WaitingDialog::kBlockTouches); },
        [] { WaitingDialog::dismiss(); },
        [](const std::string& text) { Toast::show(text); },
        [](std::function<void()> action, const std::string& key) {
            auto* transition =
                dynamic_cast<eng::TransitionScene*>(eng::Director::getInstance()->getRunningScene());
            eng::Scene* incoming = transition ? transition->getInScene() : nullptr;
            if (!incoming) {
                action();
                return;
            }
            incoming->scheduleOnce([action](float) { action(); }, kTransitionSettleSeconds, key);
        },
    });

    AccountManager::installHooks({
        [] {
            StateManager::getInstance().uploadFinishTimes();
            StateManager::getInstance().syncFinishTimes();
        },
        [] { LevelManager::getInstance().updateUserInfo(); },
        [](int hints) { HintStore::getInstance().addHints(hints); },
        [] { return PetData::load()->hasName(); },
    });
    User::setOwnListProfile([]() -> User* {
        LevelDataSource* mine = LevelManager::getInstance().getMyLevels();
        return mine ? mine->getUser() : nullptr;
    });

    AdManager::installHooks({
        [] {
            if (BasicGame* puzzle = BasicGame::getCurrent())
                puzzle->showHint();
        },
        [] {
            if (BasicGame* puzzle = BasicGame::getCurrent())
                puzzle->revealResult();
        },
        [](LevelData* level) { GameScene::open(level); },
        // A watched boost video takes half an hour off the dog's trip.
        [] { PetData::load()->boostBack(); },
    });
    installPetHomeHooks({
        [] { openBuiltinGallery(); },
        [](LevelData* level) { GameScene::open(level); },
        [] { return BasicGame::getCurrent() != nullptr && sceneComingOnScreen() == BasicGame::getCurrent(); },
        // The puzzle on screen holds still behind the kitchen opened from its badge.
        []() -> std::function<void()> {
            BasicGame* puzzle = BasicGame::getCurrent();
            if (!puzzle || sceneComingOnScreen() != puzzle || puzzle->isPlayPaused())
                return {};
            puzzle->setPlayPaused(true);
            return [keep = eng::RefPtr<BasicGame>(puzzle)] { keep->setPlayPaused(false); };
        },
        // The dog's return waits while a puzzle is being played.
        [] {
            BasicGame* puzzle = BasicGame::getCurrent();
            return !puzzle || sceneComingOnScreen() != puzzle || puzzle->isGameOver();
        },
    });
    // A brick of a first clear reaching the badge: experience at home, time off the trip while away.
    BrickAnimation::setArrivalHandler([](eng::Node*, bool home) {
        if (home)
            PetData::load()->addExp();
        else
            PetData::load()->boostTime(PetData::kBrickBoostSeconds);
    });
    RewardCelebration::install([](VirtualItemType type, int count) { RewardAnimation::show(type, count); });
    CoinHudButton::setShopOpener([] { openShop(true); });
    KPQAd::installHooks({
        [](const std::string& url, std::function<void(bool, const std::string&)> done) {
            UrlImageLoader::getInstance().loadUrl(url, std::move(done));
        },
        [](const KPQAdInfo& info) { showHouseAd(info); },
    });
    LevelOpener::install([](LevelData* level) { GameScene::open(level); });
    HelpManager::setDoneDialog(
        [](LevelData* level, float) { AlertDialog::show(level->getDisplayName(), L_STR(39)); });
    LevelDataSource::setPuzzleOnScreenTest(
        [] { return dynamic_cast<BasicGame*>(sceneComingOnScreen()) != nullptr; });
    // The editor's Play opens the generated level in the puzzle scene.
    EditorScene::setTrialPlay([](LevelData* level) { GameScene::open(level); });
    // The gallery opens at a big puzzle still to do before the player's first unfinished level.
    BuiltinGallery::setFirstBigPuzzleToDo([] { return getFirstBigPuzzleToDo(); });
}

} // namespace game
