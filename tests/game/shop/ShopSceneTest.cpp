/*
 * Plays the shop and the out-of-hints offer by tapping their buttons, then checks the balance, the
 * calls made to the host and the events it counted. Tests open the dialogs through openShop() and
 * showMoreHintDialog(), find them again with onScreen() and move time on with the app. A tap that
 * asks for a video leaves it pending until watchVideo() answers for the host. The coin balance and
 * the ad state are shared objects outside the scene, so a test has to settle what it starts.
 */
#include "game/shop/MoreHintDialog.h"
#include "game/shop/ShopDialog.h"
#include "game/shop/ShopEntry.h"

#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/bridge/HostCallbacks.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/economy/HintStore.h"
#include "game/shell/HomeScene.h"
#include "game/shop/CoinCounter.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/CoinHudButton.h"
#include "game/ui/RewardAnimation.h"

#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

// Collects the root and its descendants of type T, a parent before its children and siblings in
// their order. Subclasses of T match too. The root must not be null, and the pointers own nothing:
// they hold only as long as the nodes do.
template <typename T>
std::vector<T*> findAll(eng::Node* root) {
    std::vector<T*> found;
    if (auto* node = dynamic_cast<T*>(root))
        found.push_back(node);
    for (const auto& child : root->getChildren()) {
        auto below = findAll<T>(child.get());
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The economy's screens over the home scene, with the host answering videos as the test says.
class ShopSceneTest : public testsupport::ShellSceneFixture {
protected:
    void SetUp() override {
        ShellSceneFixture::SetUp();
        auto& frames = eng::SpriteFrameCache::getInstance();
        frames.addSpriteFramesWithFile("res/v2.plist");
        frames.addSpriteFramesWithFile("res/shop.plist");
        HomeScene::installHomeFactory();
        home = HomeScene::create(nlohmann::json::object());
        app->runScene(home);
        app->tick();
    }
    void TearDown() override {
        // AdManager is a single shared object, so a pending video would otherwise carry over into
        // the next test.
        AdManager::getInstance().onRewardAdFailed(); // settles a video a test left playing
        ShellSceneFixture::TearDown();
    }
    template <typename T>
    std::vector<T*> onScreen() const {
        std::vector<T*> all = findAll<T>(app->runningScene());
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](T* node) {
                                     // For a type that is no dialog, such as RewardAnimation, the
                                     // cast gives null and the node is kept. A dismissed dialog
                                     // can still be in the tree while it closes, and is dropped
                                     // here.
                                     auto* dialog = dynamic_cast<DialogBase*>(node);
                                     return dialog && dialog->isDismissed();
                                 }),
                  all.end());
        return all;
    }
    void watchVideo(bool toTheEnd) {
        // The answer comes first and the tick after it, so that what the answer sets off has
        // happened when the caller checks.
        testsupport::answerRewardVideo(toTheEnd);
        app->tick();
    }
    int countEvents(const std::string& name) const { return host.countEvents(name); }
    int coins() const { return CoinManager::shared().getCoins(); }

    HomeScene* home = nullptr;
};

} // namespace

TEST_F(ShopSceneTest, TheCoinBadgeFollowsTheBalanceAndOpensOneShop) {
    CoinHudButton* badge = home->getCoinButton();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getBalanceText(), "100");
    // No tick lies between the change and the check: the badge is updated within the call itself.
    // 100 - 30 = 70, and 1000 more make 1070.
    CoinManager::shared().useCoins(30);
    EXPECT_EQ(badge->getBalanceText(), "70") << "the badge listens while on screen";
    CoinManager::shared().addCoins(1000);
    EXPECT_EQ(badge->getBalanceText(), "1070");
    EXPECT_GE(badge->getContentSize().width, CoinHudButton::kMinWidth);

    tapNode(badge);
    app->advance(0.1);
    tapNode(badge); // through the dim: the shop takes the touch, so nothing else opens
    app->advance(0.5);
    auto shops = onScreen<ShopDialog>();
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(countEvents("Shop_click"), 1);
    EXPECT_EQ(countEvents("Shop_show"), 1);
    // This call does not pass through the badge, so it shows that openShop() itself keeps to one
    // shop.
    openShop(); // another way in while it is open
    EXPECT_EQ(onScreen<ShopDialog>().size(), 1u);
    EXPECT_EQ(shops[0]->getCounter()->getBalanceText(), "1070");

    tapNode(shops[0]->getCloseButton());
    app->advance(0.5);
    EXPECT_TRUE(onScreen<ShopDialog>().empty());
}

TEST_F(ShopSceneTest, TheFreeCoinsVideoGivesFiftyOnceAndIsCelebrated) {
    openShop();
    app->advance(0.5);
    ShopDialog* shop = onScreen<ShopDialog>().at(0);
    tapNode(shop->getFreeButton());
    tapNode(shop->getFreeButton()); // a double tap asks for one video
    EXPECT_EQ(host.callsNamed("showAd").size(), 1u);
    EXPECT_EQ(host.callsNamed("showAd")[0].args, std::vector<std::string>{"8"});
    EXPECT_EQ(countEvents("Shop_free_coin_video_show"), 1);

    // A video closed early pays nothing but also ends the pending state, which is why the same
    // button can ask for another one below.
    watchVideo(false);
    EXPECT_EQ(coins(), 100) << "closed early: nothing";
    EXPECT_TRUE(onScreen<RewardAnimation>().empty());

    tapNode(shop->getFreeButton());
    watchVideo(true);
    // Calls the host's native callback directly, after the video has already been closed and paid.
    // The balance must be 100 + 50 = 150, not 200.
    Java_com_kpqplay_ad_AdProvider_onRewardAdClosed(0); // a second close
    app->tick();
    EXPECT_EQ(coins(), 150);
    EXPECT_EQ(shop->getCounter()->getBalanceText(), "150");
    EXPECT_EQ(home->getCoinButton()->getBalanceText(), "150");
    auto animations = onScreen<RewardAnimation>();
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(animations[0]->getType(), kItemCoin);
    EXPECT_EQ(animations[0]->getCountText(), "x50");
    app->advance(RewardAnimation::kLifetime + 0.1);
    EXPECT_TRUE(onScreen<RewardAnimation>().empty()) << "the animation removes itself";
    EXPECT_FALSE(onScreen<ShopDialog>().empty()) << "the shop stays open";
}

TEST_F(ShopSceneTest, OutOfHintsBuysOneHintForFiftyCoinsOrOpensTheShop) {
    struct Case {
        int balance;
        int after;
        int hintsShown;
        bool shopOpens;
    };
    // The price is 50. A balance of 100 leaves 50, and exactly 50 is still enough and leaves 0.
    // With 49 nothing is taken, no hint is shown, and the shop opens over the offer, which stays.
    for (Case c : {Case{100, 50, 1, false}, Case{50, 0, 1, false}, Case{49, 49, 0, true}}) {
        // Writes the stored balance directly, so each case starts from its own amount whatever the
        // one before left.
        SecureSettings::setInt(SecureSettings::kCoinsV2, c.balance);
        int hintsShown = 0;
        showMoreHintDialog([&hintsShown] { ++hintsShown; });
        app->advance(0.5);
        MoreHintDialog* dialog = onScreen<MoreHintDialog>().at(0);
        EXPECT_EQ(dialog->getCounter()->getBalanceText(), std::to_string(c.balance));
        // Forgets the calls of earlier cases, so that the event count below covers this case
        // alone.
        host.clear();
        tapNode(dialog->getCoinsButton());
        tapNode(dialog->getCoinsButton()); // a double tap buys once
        app->advance(0.5);
        EXPECT_EQ(coins(), c.after) << c.balance;
        EXPECT_EQ(hintsShown, c.hintsShown) << c.balance;
        EXPECT_EQ(onScreen<ShopDialog>().size(), c.shopOpens ? 1u : 0u) << c.balance;
        EXPECT_EQ(onScreen<MoreHintDialog>().empty(), !c.shopOpens) << "closed after a purchase";
        EXPECT_EQ(countEvents("Hint_use_coins"), 1) << c.balance;
        // onScreen() returns a list of its own, so dismissing dialogs does not disturb the loop.
        // Both kinds must be gone before the next case, which expects to find its own offer first.
        for (ShopDialog* shop : onScreen<ShopDialog>())
            shop->dismiss();
        for (MoreHintDialog* offer : onScreen<MoreHintDialog>())
            offer->dismiss();
        app->advance(0.5);
    }
}

TEST_F(ShopSceneTest, OutOfHintsOffersTheHintVideoAndTheShop) {
    showMoreHintDialog({});
    app->advance(0.5);
    MoreHintDialog* dialog = onScreen<MoreHintDialog>().at(0);
    tapNode(dialog->getVideoButton());
    // The offer closes at the tap, before the video is answered, so it has to be opened again for
    // the second half of the test.
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(host.callsNamed("showAd").size(), 1u);
    EXPECT_EQ(host.callsNamed("showAd")[0].args, std::vector<std::string>{"3"});
    EXPECT_EQ(countEvents("Hint_watch"), 1);
    watchVideo(true);
    app->advance(0.5);

    showMoreHintDialog({});
    app->advance(0.5);
    dialog = onScreen<MoreHintDialog>().at(0);
    tapNode(dialog->getMoreCoinsButton());
    app->advance(0.5);
    EXPECT_EQ(onScreen<ShopDialog>().size(), 1u);
    EXPECT_EQ(countEvents("Hint_more_coins"), 1);
    // Neither the hint video nor the visit to the shop touches the coins.
    EXPECT_EQ(coins(), 100);
}
