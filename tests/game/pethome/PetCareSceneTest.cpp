#include "game/pethome/BusStation.h"
#include "game/pethome/FeedProgress.h"
#include "game/pethome/FeedScene.h"
#include "game/pethome/HungryDialog.h"
#include "game/pethome/PetBackDialog.h"
#include "game/pethome/PetHud.h"
#include "game/pethome/PetOutFlag.h"
#include "game/pethome/PhotoDialog.h"
#include "game/pethome/PictureBookScene.h"
#include "game/pethome/PicturePage.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/base/BuildConfig.h"
#include "game/base/Settings.h"
#include "game/base/TextFormat.h"
#include "game/bridge/HostCallbacks.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/pet/PetData.h"
#include "game/play/GameScene.h"
#include "game/pethome/FirstTabContent.h"
#include "game/pethome/Pet.h"
#include "game/shell/HomeScene.h"
#include "game/storage/EncryptedFile.h"
#include "game/storage/SecureSettings.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/KPQButton.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Toast.h"

#include "tests/support/PuzzleLevels.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace game;

namespace {

template <typename T>
std::vector<T*> findAll(eng::Node* root) {
    std::vector<T*> found;
    if (!root)
        return found;
    if (auto* node = dynamic_cast<T*>(root))
        found.push_back(node);
    for (const auto& child : root->getChildren()) {
        auto below = findAll<T>(child.get());
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

enum class Video { kNone, kWatched, kCancelled, kFailed };

// The dog's care screens over the home scene, with the host answering videos as the test says.
struct PetCareSceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        for (const char* sheet : {"res/v2.plist", "res/pet.plist", "res/pet2.plist", "res/shop.plist"})
            eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        HomeScene::installHomeFactory();
        Settings::set(Settings::kFastPassWizard, true); // no first-use tips unless a test asks for them
    }
    void TearDown() override {
        AdManager::getInstance().onRewardAdFailed(); // settles a video a test left playing
        ShellSceneFixture::TearDown();
    }
    // A dog stored as `record`, then the home scene.
    HomeScene* homeWith(const nlohmann::json& record) {
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        EXPECT_TRUE(
            EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey, record));
        PetData::unload();
        HomeScene* home = HomeScene::create();
        app->runScene(home);
        app->advance(0.5);
        return home;
    }
    void setWallet(int food, int water, int passes, int coins) {
        SecureSettings::setInt(SecureSettings::kFood, food);
        SecureSettings::setInt(SecureSettings::kWater, water);
        SecureSettings::setInt(SecureSettings::kFastPass, passes);
        SecureSettings::setInt(SecureSettings::kCoinsV2, coins);
    }
    void answerVideo(Video video) {
        if (video == Video::kNone)
            return;
        if (video == Video::kFailed) {
            Java_com_kpqplay_ad_AdProvider_onRewardAdFailed(0);
        } else {
            testsupport::answerRewardVideo(video == Video::kWatched);
        }
        app->tick();
    }
    int countEvents(const std::string& name) const { return host.countEvents(name); }
    template <typename T>
    T* onScreen() {
        for (T* node : findAll<T>(app->runningScene())) {
            auto* dialog = dynamic_cast<DialogBase*>(node);
            if (!dialog || !dialog->isDismissed())
                return node;
        }
        return nullptr;
    }
    template <typename T>
    int countOnScreen() {
        int count = 0;
        for (T* node : findAll<T>(app->runningScene())) {
            auto* dialog = dynamic_cast<DialogBase*>(node);
            count += (!dialog || !dialog->isDismissed()) ? 1 : 0;
        }
        return count;
    }
    int64_t now() const { return eng::Clock::nowSeconds(); }
    // A once-a-second timer shows `left`, or the second before it still.
    static bool nearTime(const std::string& shown, int left) {
        return shown == formatLeftTime(left) || shown == formatLeftTime(left + 1);
    }
};

// What a meal or a drink costs and gives, paid with an item, with coins or with a video that is watched,
// closed early or cannot be shown. Each press pays once, and a repeated answer of the host feeds once.
TEST_F(PetCareSceneTest, FeedingCostsAndOutcomes) {
    struct Case {
        const char* name;
        bool water;
        int items, coins;
        Video video;
        bool fed;
        int itemsAfter, coinsAfter;
        const char* event;
        const char* labelAfter; // the button's price after the press
    } cases[] = {
        {"food item", false, 1, 0, Video::kNone, true, 0, 0, "Pet_kitchen_food", ""},
        {"food coins", false, 0, 120, Video::kNone, true, 0, 70, "Pet_kitchen_food_coin", "50"},
        {"food video watched", false, 0, 10, Video::kWatched, true, 0, 10, "Pet_kitchen_food_video", ""},
        {"food video cancelled", false, 0, 10, Video::kCancelled, false, 0, 10, "Pet_kitchen_food_video", ""},
        {"food video failed", false, 0, 10, Video::kFailed, false, 0, 10, "Pet_kitchen_food_video", ""},
        {"water item", true, 2, 0, Video::kNone, true, 1, 0, "Pet_kitchen_water", "x1"},
        {"water coins", true, 0, 50, Video::kNone, true, 0, 0, "Pet_kitchen_water_coin", ""},
        {"water video watched", true, 0, 0, Video::kWatched, true, 0, 0, "Pet_kitchen_water_video", ""},
        {"water video cancelled", true, 0, 0, Video::kCancelled, false, 0, 0, "Pet_kitchen_water_video", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        homeWith({{"lv", 1}}); // a level-1 dog is never hungry, yet it may eat
        setWallet(c.water ? 0 : c.items, c.water ? c.items : 0, 0, c.coins);
        host.clear();
        eng::RefPtr<FeedScene> kitchen(FeedScene::show());
        ASSERT_TRUE(kitchen);
        app->advance(0.3);
        KPQButton* button = c.water ? kitchen->getWaterButton() : kitchen->getFoodButton();
        if (c.items > 0) {
            EXPECT_EQ(button->getText(), "x" + std::to_string(c.items));
        }
        tapNode(button);
        tapNode(button); // a double tap
        if (c.video != Video::kNone) {
            EXPECT_EQ(host.callsNamed("showAd").size(), 1u);
            EXPECT_EQ(kitchen->getPendingVideo(), c.water ? kAdWater : kAdFood);
            EXPECT_FALSE(kitchen->isBusy());
        }
        answerVideo(c.video);
        answerVideo(c.video); // the host answers twice
        PetData* pet = PetData::load();
        EXPECT_EQ(c.water ? !pet->wantWater() : !pet->wantFood(), c.fed);
        EXPECT_EQ(kitchen->isBusy(), c.fed);
        EXPECT_EQ(kitchen->getPendingVideo(), -1);
        EXPECT_EQ(c.water ? CoinManager::shared().getWater() : CoinManager::shared().getFood(), c.itemsAfter);
        EXPECT_EQ(CoinManager::shared().getCoins(), c.coinsAfter);
        EXPECT_EQ(countEvents(c.event), 1);
        EXPECT_EQ(button->getText(), c.labelAfter);
        // Five bricks per meal or drink, none without one.
        EXPECT_EQ(kitchen->getBricks().size(), c.fed ? 5u : 0u);
        if (c.video == Video::kCancelled) {
            ASSERT_TRUE(kitchen->getPet());
            EXPECT_TRUE(kitchen->getPet()->isShowingTips()); // watch to the end to get it
        }
        kitchen->dismiss();
        app->advance(0.5);
    }
}

// A dog that ate minutes ago only says it is not hungry; nothing is paid.
TEST_F(PetCareSceneTest, AFedDogRefuses) {
    homeWith({{"lv", 3}, {"feed", now() - 100}, {"drink", now() - 100}});
    setWallet(1, 1, 0, 100);
    eng::RefPtr<FeedScene> kitchen(FeedScene::show());
    ASSERT_TRUE(kitchen);
    tapNode(kitchen->getFoodButton());
    EXPECT_EQ(CoinManager::shared().getFood(), 1);
    EXPECT_EQ(CoinManager::shared().getCoins(), 100);
    EXPECT_FALSE(kitchen->isBusy());
    EXPECT_TRUE(kitchen->getPet()->isShowingTips());
    app->advance(2.5);
    EXPECT_FALSE(kitchen->getPet()->isShowingTips());
}

// The bricks of a meal fall, are collected one by one to the badge, and the play button comes back.
TEST_F(PetCareSceneTest, BricksOfAMealRaiseTheDog) {
    homeWith({{"lv", 3}, {"exp", 2}, {"feed", now() - 400}, {"drink", now()}});
    setWallet(1, 0, 0, 0);
    eng::RefPtr<FeedScene> kitchen(FeedScene::show());
    ASSERT_TRUE(kitchen);
    tapNode(kitchen->getFoodButton());
    app->advance(FeedScene::kEatSeconds + 0.1);
    EXPECT_FALSE(kitchen->isBusy());
    ASSERT_EQ(kitchen->getBricks().size(), 5u);
    EXPECT_FALSE(kitchen->getPlayButton()->isVisible());
    EXPECT_TRUE(kitchen->getPet()->isShowingTips()); // collect bricks to raise me up
    const std::string before = kitchen->getHud()->getText()->getString();
    while (!kitchen->getBricks().empty()) {
        eng::RefPtr<eng::Sprite> brick = kitchen->getBricks().back();
        tapNode(brick.get());
        app->advance(0.1);
    }
    EXPECT_EQ(PetData::load()->getExp(), 7);
    EXPECT_NE(kitchen->getHud()->getText()->getString(), before);
    EXPECT_EQ(countEvents("Pet_kitchen_5bricks_get"), 1);
    EXPECT_TRUE(kitchen->getPlayButton()->isVisible());
    EXPECT_FALSE(kitchen->isDismissed());
}

// A level completed on the third brick: the bus station takes over, the kitchen goes, and the last two
// bricks stay uncollected.
TEST_F(PetCareSceneTest, LevelCompletedInTheKitchenOpensTheBusStation) {
    homeWith({{"lv", 4}, {"exp", 37}, {"feed", now()}, {"drink", now() - 400}}); // 40 bricks complete level 4
    setWallet(0, 1, 0, 0);
    eng::RefPtr<FeedScene> kitchen(FeedScene::show());
    tapNode(kitchen->getWaterButton());
    app->advance(FeedScene::kDrinkSeconds + 0.1);
    ASSERT_EQ(kitchen->getBricks().size(), 5u);
    for (int i = 0; i < 3; ++i) {
        eng::RefPtr<eng::Sprite> brick = kitchen->getBricks().front();
        tapNode(brick.get());
        app->advance(0.05);
    }
    EXPECT_TRUE(kitchen->isDismissed());
    EXPECT_EQ(kitchen->getBricks().size(), 2u);
    EXPECT_EQ(PetData::load()->getExp(), 40);
    EXPECT_EQ(PetData::load()->getState(), PetData::kLeaving);
    EXPECT_TRUE(onScreen<BusStation>());
    app->advance(0.6);
    EXPECT_FALSE(kitchen->getParent());
}

// From a hungry dog to a fed one: the start-up asks, YES opens the kitchen, the dog asks for what it
// wants with the arrow on its button, eats, and the bricks are collected.
TEST_F(PetCareSceneTest, FromAHungryDogToAFedOne) {
    setWallet(0, 0, 0, 100);
    HomeScene* home = homeWith({{"lv", 3}, {"feed", now() - 30000}, {"drink", now() - 29000}});
    app->advance(0.5);
    (void)home;
    eng::RefPtr<HungryDialog> dialog(onScreen<HungryDialog>());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getFeedType(), 1); // the meal is the older
    EXPECT_EQ(countEvents("ask_feed_show"), 1);
    tapNode(dialog->getYesButton());
    EXPECT_EQ(countEvents("ask_feed_enter"), 1);
    app->advance(1.2);
    EXPECT_TRUE(dialog->isDismissed());
    eng::RefPtr<FeedScene> kitchen(onScreen<FeedScene>());
    ASSERT_TRUE(kitchen);
    EXPECT_FALSE(kitchen->getPlayButton()->isVisible()); // not while the dog wants something
    EXPECT_TRUE(kitchen->getPet()->isShowingTips());     // give me some food
    ASSERT_TRUE(kitchen->getArrow());
    EXPECT_TRUE(kitchen->getArrow()->isVisible());
    EXPECT_EQ(kitchen->getFoodButton()->getText(), "50");

    tapNode(kitchen->getFoodButton());
    EXPECT_TRUE(kitchen->isBusy());
    EXPECT_FALSE(kitchen->getArrow()->isVisible());
    EXPECT_TRUE(findAll<FeedProgress>(kitchen.get()).size() == 1u);
    app->advance(FeedScene::kEatSeconds + 0.5);
    EXPECT_TRUE(findAll<FeedProgress>(kitchen.get()).empty());
    EXPECT_FALSE(PetData::load()->isHungry());
    EXPECT_EQ(CoinManager::shared().getCoins(), 50);
    while (!kitchen->getBricks().empty()) {
        eng::RefPtr<eng::Sprite> brick = kitchen->getBricks().back();
        tapNode(brick.get());
        app->advance(0.1);
    }
    EXPECT_EQ(PetData::load()->getExp(), 5);
    tapNode(kitchen->getBackButton());
    app->advance(0.5);
    EXPECT_TRUE(kitchen->isDismissed());
    EXPECT_FALSE(kitchen->getParent());
    // Asked once: back home minutes later nothing asks again.
    EXPECT_FALSE(PetData::load()->shouldAskFeed());
}

// What a boost costs and gives: a fast pass, else 50 coins, else a video, which gives nothing unless it
// is watched to the end. Two hours left become an hour and a half.
TEST_F(PetCareSceneTest, BoostCostsAndOutcomes) {
    struct Case {
        const char* name;
        int passes, coins;
        Video video;
        bool boosted;
        int passesAfter, coinsAfter;
        const char* event;
    } cases[] = {
        {"fast pass", 1, 0, Video::kNone, true, 0, 0, "Trip_time_boost_fastpass"},
        {"coins", 0, 70, Video::kNone, true, 0, 20, "Trip_time_boost_coins"},
        {"video watched", 0, 0, Video::kWatched, true, 0, 0, "Trip_time_boost_video"},
        {"video cancelled", 0, 0, Video::kCancelled, false, 0, 0, "Trip_time_boost_video"},
        {"video failed", 0, 40, Video::kFailed, false, 0, 40, "Trip_time_boost_video"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        homeWith({{"lv", 4}, {"leave", now()}});
        setWallet(0, 0, c.passes, c.coins);
        host.clear();
        eng::RefPtr<BusStation> station(BusStation::show());
        ASSERT_TRUE(station);
        ASSERT_TRUE(station->getOutFlag());
        ASSERT_TRUE(station->getBoostButton());
        const int before = PetData::load()->getBackTime();
        EXPECT_NEAR(before, 7200, 1);
        tapNode(station->getBoostButton());
        tapNode(station->getBoostButton()); // a double tap
        answerVideo(c.video);
        answerVideo(c.video);
        EXPECT_EQ(PetData::load()->getBackTime(), c.boosted ? before - 1800 : before);
        EXPECT_EQ(CoinManager::shared().getFastPass(), c.passesAfter);
        EXPECT_EQ(CoinManager::shared().getCoins(), c.coinsAfter);
        EXPECT_EQ(countEvents(c.event), 1);
        EXPECT_EQ(station->isBoosting(), c.boosted);
        app->advance(BusStation::kBoostAnimationSeconds + 0.2);
        EXPECT_FALSE(station->isBoosting());
        EXPECT_EQ(countEvents("Trip_time_boost_success"), c.boosted ? 1 : 0);
        EXPECT_TRUE(nearTime(station->getOutFlag()->getTimeLabel()->getString(), PetData::load()->getBackTime()));
        EXPECT_FALSE(onScreen<PetBackDialog>());
        station->dismiss();
        app->advance(0.5);
    }
}

// Boosted past its end the dog comes back once: the return dialog 1.5 s later, one dialog whatever else
// counts down, and further presses pay nothing.
TEST_F(PetCareSceneTest, BoostPastTheEndReturnsTheDogOnce) {
    homeWith({{"lv", 4}, {"leave", now() - 6000}}); // 20 minutes left
    setWallet(0, 0, 3, 0);
    eng::RefPtr<BusStation> station(BusStation::show());
    ASSERT_TRUE(station);
    tapNode(station->getBoostButton());
    EXPECT_TRUE(PetData::load()->isBack());
    app->advance(BusStation::kBoostAnimationSeconds + 0.2);
    tapNode(station->getBoostButton());
    EXPECT_EQ(CoinManager::shared().getFastPass(), 2);
    EXPECT_FALSE(onScreen<PetBackDialog>());
    app->advance(BusStation::kBackDialogDelay);
    EXPECT_EQ(countOnScreen<PetBackDialog>(), 1);
    app->advance(5);
    EXPECT_EQ(countOnScreen<PetBackDialog>(), 1);
    EXPECT_EQ(countEvents("Pet_trip_end"), 1);
    // Open: the gift waits at home and the station closes.
    eng::RefPtr<PetBackDialog> back(onScreen<PetBackDialog>());
    ASSERT_TRUE(back->getDog());
    EXPECT_EQ(back->getDog()->getAnimation(), kPetIdle) << "the dog, not the cat";
    tapNode(back->getOpenButton());
    app->advance(0.5);
    EXPECT_EQ(PetData::load()->getState(), PetData::kGift);
    EXPECT_TRUE(station->isDismissed());
}

// The trip counts down on the badge and the flag with the clock; at its end one return dialog opens.
TEST_F(PetCareSceneTest, TripCountsDownOnTheBadgeAndTheFlag) {
    HomeScene* home = homeWith({{"lv", 5}, {"leave", now() - 7200 + 125}});
    eng::RefPtr<PetHud> hud(PetHud::create());
    home->addChild(hud.get(), 50);
    FirstTabContent* content = dynamic_cast<FirstTabContent*>(home->getTabContent(0));
    ASSERT_TRUE(content && content->getOutFlag());
    PetOutFlag* flag = content->getOutFlag();
    EXPECT_TRUE(hud->isTravelling());
    EXPECT_EQ(hud->getText()->getString(), formatLeftTime(125));
    EXPECT_EQ(flag->getTimeLabel()->getString(), formatLeftTime(125));
    const float fillBefore = hud->getFill()->getContentSize().width;
    app->advance(60);
    EXPECT_TRUE(nearTime(hud->getText()->getString(), 65));
    EXPECT_TRUE(nearTime(flag->getTimeLabel()->getString(), 65));
    EXPECT_GE(hud->getFill()->getContentSize().width, fillBefore);
    // A brick collected while away takes two minutes off.
    hud->boostTime();
    app->advance(1);
    EXPECT_EQ(PetData::load()->getBackTime(), 0);
    EXPECT_EQ(countOnScreen<PetBackDialog>(), 1);
    EXPECT_FALSE(hud->isVisible());
    app->advance(3);
    EXPECT_EQ(countOnScreen<PetBackDialog>(), 1);
    EXPECT_EQ(countEvents("Pet_trip_end"), 1);
}

// The badge at home: the level and its progress, the fill from 34 to 170 points; pressed, it opens the
// kitchen (not again from inside it).
TEST_F(PetCareSceneTest, BadgeAtHomeOpensTheKitchen) {
    HomeScene* home = homeWith({{"lv", 2}, {"exp", 5}, {"feed", now()}, {"drink", now()}}); // 5 of 25
    eng::RefPtr<PetHud> hud(PetHud::create());
    home->addChild(hud.get(), 50);
    hud->setPosition(400, 600);
    EXPECT_EQ(hud->getText()->getString(), "LV2: 20%");
    EXPECT_FLOAT_EQ(hud->getFill()->getContentSize().width, 20 * 1.36f + 34.f);
    EXPECT_FLOAT_EQ(PetHud::fillWidth(0), 34.f);
    EXPECT_FLOAT_EQ(PetHud::fillWidth(100), 170.f);
    PetData::load()->addExp();
    EXPECT_EQ(hud->getText()->getString(), "LV2: 24%");
    tapNode(hud.get());
    eng::RefPtr<FeedScene> kitchen(onScreen<FeedScene>());
    ASSERT_TRUE(kitchen);
    ASSERT_TRUE(kitchen->getHud());
    EXPECT_TRUE(kitchen->getHud()->isInKitchen());
    EXPECT_FALSE(hud->isInKitchen());
    tapNode(kitchen->getHud());
    EXPECT_EQ(countOnScreen<FeedScene>(), 1);
}

// The kitchen opened from a puzzle's badge holds the puzzle: its clock and its picture's animation stand
// still behind the kitchen and go on once it closes.
TEST_F(PetCareSceneTest, PuzzleHoldsStillBehindTheKitchenFromItsBadge) {
    homeWith({{"lv", 2}, {"feed", now()}, {"drink", now()}});
    eng::RefPtr<GameScene> puzzle(
        GameScene::create(testsupport::makeLevel({{{5, 5, {3, 10, 4}}}, {{7, 5, {3, 10, 4}}}}, 0.5f)));
    ASSERT_TRUE(puzzle);
    app->runScene(puzzle.get());
    app->advance(1.2);
    const std::vector<PetHud*> badges = findAll<PetHud>(puzzle.get());
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_GT(puzzle->getFinishTime(), 1.f);
    tapNode(badges.front());
    eng::RefPtr<FeedScene> kitchen(onScreen<FeedScene>());
    ASSERT_TRUE(kitchen);
    EXPECT_TRUE(puzzle->isPlayPaused());
    const float time = puzzle->getFinishTime();
    const int frame = puzzle->getAnimationFrame();
    app->advance(2.5); // five ticks of the three-frame animation, were it running
    EXPECT_FLOAT_EQ(puzzle->getFinishTime(), time);
    EXPECT_EQ(puzzle->getAnimationFrame(), frame);
    tapNode(kitchen->getBackButton());
    app->advance(0.3);
    EXPECT_FALSE(puzzle->isPlayPaused());
    const int resumed = puzzle->getAnimationFrame();
    app->advance(1.0); // two ticks
    EXPECT_GT(puzzle->getFinishTime(), time + 1.f);
    EXPECT_NE(puzzle->getAnimationFrame(), resumed);
}

// The goodbye at the bus stop: four messages, each after "next", then the bus, the trip and the flag.
TEST_F(PetCareSceneTest, DepartureFromTheBusStation) {
    Settings::set(Settings::kFastPassWizard, false);
    homeWith({{"lv", 4}, {"exp", 40}});
    eng::RefPtr<BusStation> station(onScreen<BusStation>()); // the start-up chain opened it
    ASSERT_TRUE(station);
    ASSERT_TRUE(station->getPet());
    EXPECT_EQ(PetData::load()->getLeaveTime(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(station->getMessageIndex(), i);
        EXPECT_TRUE(station->getPet()->isShowingTips());
        app->advance(0.8);
        tapNode(station->getNextButton());
    }
    EXPECT_GT(PetData::load()->getLeaveTime(), 0); // the bus started the trip
    EXPECT_EQ(PetData::load()->getState(), PetData::kAway);
    app->advance(3);
    EXPECT_FALSE(station->getPet());
    ASSERT_TRUE(station->getOutFlag());
    EXPECT_FALSE(station->getOutFlag()->isTouchable());
    // First time: the tips point at the flag, then at the boost button, and are not shown again.
    eng::RefPtr<FirstUseTips> tips(onScreen<FirstUseTips>());
    ASSERT_TRUE(tips);
    EXPECT_FALSE(station->getBoostButton());
    tips->next();
    app->advance(0.5);
    ASSERT_TRUE(station->getBoostButton());
    EXPECT_TRUE(Settings::getBool(Settings::kFastPassWizard, false));
    EXPECT_TRUE(station->getBackButton());
}

// The photo book holds exactly the photos won, two a page in the order won, on ten pages; taps and swipes
// turn the pages, one turn at a time, and stop at either end.
TEST_F(PetCareSceneTest, PhotoBookShowsThePhotosOwned) {
    homeWith({{"lv", 8}, {"name", "Biscuit"}, {"photos", "7,2,11"}, {"feed", now()}, {"drink", now()}});
    eng::RefPtr<PictureBookScene> book(PictureBookScene::create());
    app->runScene(book.get());
    app->advance(0.2);
    EXPECT_EQ(book->getNavigationBar()->getBackButton()->getText(), "Biscuit's trip");
    const int expected[PictureBookScene::kPageCount][2] = {{7, 2}, {11, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                                           {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
    for (int page = 0; page < PictureBookScene::kPageCount; ++page) {
        SCOPED_TRACE(page);
        PicturePage* built = book->ensurePage(page);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->getPhoto(0), expected[page][0]);
        EXPECT_EQ(built->getPhoto(1), expected[page][1]);
        EXPECT_EQ(built->getLocalZOrder(), 10 - page); // earlier pages on top
    }
    const eng::Vec2 centre = book->getPage(0)->getParent()->convertToWorldSpace(
        book->getPage(0)->getPosition() + eng::Vec2(PicturePage::kWidth / 2, 0) * book->getPage(0)->getScaleY());
    const float right = centre.x + PictureBookScene::kTapMargin + 100.f;
    const float left = centre.x - PictureBookScene::kTapMargin - 100.f;
    const float low = 60.f; // below the prints, beside nothing
    book->handleTouch({right, low}, {right, low}); // a tap on the right half
    EXPECT_EQ(book->getCurrentPage(), 1);
    EXPECT_TRUE(book->isTurning());
    book->handleTouch({right, low}, {right, low}); // ignored while the page turns
    book->handleTouch({600, 500}, {400, 510});
    app->advance(PictureBookScene::kTurnSeconds + 0.1);
    EXPECT_EQ(book->getCurrentPage(), 1);
    EXPECT_FALSE(book->isTurning());
    EXPECT_FALSE(book->getPage(0)->isVisible());
    book->handleTouch({600, 500}, {560, 490}); // a swipe to the left: next
    app->advance(PictureBookScene::kTurnSeconds + 0.1);
    EXPECT_EQ(book->getCurrentPage(), 2);
    book->handleTouch({400, 500}, {430, 540}); // mostly upwards: nothing
    book->handleTouch({400, 500}, {412, 500}); // too short for a swipe, too long for a tap
    EXPECT_EQ(book->getCurrentPage(), 2);
    book->handleTouch({left, low}, {left, low}); // a tap on the left half: back
    app->advance(PictureBookScene::kTurnSeconds + 0.1);
    book->handleTouch({400, 500}, {440, 495}); // a swipe to the right: back
    app->advance(PictureBookScene::kTurnSeconds + 0.1);
    EXPECT_EQ(book->getCurrentPage(), 0);
    EXPECT_TRUE(book->getPage(0)->isVisible());
    book->prevPage();
    EXPECT_FALSE(book->isTurning());
    for (int i = 0; i < 12; ++i) {
        book->nextPage();
        app->advance(PictureBookScene::kTurnSeconds + 0.1);
    }
    EXPECT_EQ(book->getCurrentPage(), PictureBookScene::kPageCount - 1);
    // The way back through the history comes back to the same page.
    eng::RefPtr<SceneState> state(book->getState());
    eng::RefPtr<eng::Scene> again(state->restore());
    auto* restored = dynamic_cast<PictureBookScene*>(again.get());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getCurrentPage(), PictureBookScene::kPageCount - 1);
}

// A photo opens from its print; only photos the dog has brought are ever shown, whatever index asks.
TEST_F(PetCareSceneTest, PhotoDialogShowsOnlyPhotosOfTheAlbum) {
    homeWith({{"lv", 8}, {"photos", "4"}, {"feed", now()}, {"drink", now()}});
    for (int index : {-1, 3, PetData::kPhotoCount, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(PhotoDialog::show(index));
    }
    app->advance(0.5);
    EXPECT_FALSE(onScreen<PhotoDialog>());

    eng::RefPtr<PictureBookScene> book(PictureBookScene::create());
    app->runScene(book.get());
    app->advance(0.2);
    PicturePage* page = book->getPage(0);
    ASSERT_TRUE(page && page->getPrint(0) && page->getPrint(1));
    const eng::Node* empty = page->getPrint(1);
    tapNode(empty); // the empty place opens nothing and turns nothing
    app->advance(0.3);
    EXPECT_FALSE(onScreen<PhotoDialog>());
    EXPECT_EQ(book->getCurrentPage(), 0);
    tapNode(page->getPrint(0));
    app->advance(0.5);
    eng::RefPtr<PhotoDialog> dialog(onScreen<PhotoDialog>());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getIndex(), 4);
    EXPECT_EQ(book->getCurrentPage(), 0);
    ASSERT_TRUE(dialog->getPhoto());
    EXPECT_EQ(dialog->getShareButtons().size(), host.getSharePlatforms().size());
    tapNode(dialog->getCloseButton());
    app->advance(0.5);
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_FALSE(dialog->getParent());
}

// Sharing draws the photo into share/tessaly.jpg and hands its path to the host with the invitation and
// the store link, once for a double tap. Where the picture cannot be written the player is told and
// nothing is shared.
TEST_F(PetCareSceneTest, SharingAPhotoHandsItsPictureToTheHost) {
    const std::string storeUrl = nimbo::BuildConfig::shared().storeShortUrl;
    nimbo::BuildConfig::shared().storeShortUrl = "https://store.example/get";
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "blocked");
        homeWith({{"lv", 8}, {"photos", "0"}, {"feed", now()}, {"drink", now()}});
        auto& files = eng::FileUtils::getInstance();
        const std::string folder = files.getWritablePath() + "share";
        files.remove(folder);
        if (!writable) {
            ASSERT_TRUE(files.writeText(folder, "not a folder")); // the picture has nowhere to go
        }
        host.clear();
        eng::RefPtr<PhotoDialog> dialog(PhotoDialog::show(0));
        ASSERT_TRUE(dialog);
        app->advance(0.5);
        ASSERT_FALSE(dialog->getShareButtons().empty());
        tapNode(dialog->getShareButtons().front());
        tapNode(dialog->getShareButtons().front());
        for (int i = 0; i < 100 && dialog->isSharing(); ++i) {
            app->runUntilIdle();
            app->tick();
        }
        EXPECT_FALSE(dialog->isSharing());
        const auto shares = host.callsNamed("share");
        if (writable) {
            ASSERT_EQ(shares.size(), 1u);
            const std::vector<std::string>& args = shares.front().args;
            EXPECT_EQ(args[0], std::to_string(host.getSharePlatforms().front()));
            EXPECT_EQ(args[1], "");
            EXPECT_EQ(args[2], PhotoDialog::getShareMessage());
            EXPECT_NE(args[2].find("https://store.example/get"), std::string::npos);
            EXPECT_EQ(args[3], folder + "/tessaly.jpg");
            EXPECT_TRUE(files.isFileExist(args[3]));
            EXPECT_EQ(args[4], "");
        } else {
            EXPECT_TRUE(shares.empty());
            EXPECT_TRUE(app->runningScene()->getChildByName(Toast::kName));
            files.remove(folder);
        }
        dialog->close();
        app->advance(0.5);
    }
    nimbo::BuildConfig::shared().storeShortUrl = storeUrl;
}

// From the kitchen to the photo book: the dog is fed, its bricks complete its level and it leaves from the
// bus stop; a fast pass shortens the trip, the clock runs out the rest, it comes back, the gift box holds a
// photo that is shown and flies into the album button, and the book shows it and opens it.
TEST_F(PetCareSceneTest, FeedTravelReturnAndBrowseThePhoto) {
    Settings::set(Settings::kFastPassWizard, true);
    setWallet(1, 0, 1, 0);
    const int threshold = getLevelExp(5);
    HomeScene* home = homeWith({{"lv", 5}, {"exp", threshold - 5}, {"feed", now() - 400}, {"drink", now()}});
    auto* content = dynamic_cast<FirstTabContent*>(home->getTabContent(0));
    ASSERT_TRUE(content && content->getFeedButton());

    // Fed in the kitchen: five bricks complete the level.
    tapNode(content->getFeedButton());
    eng::RefPtr<FeedScene> kitchen(onScreen<FeedScene>());
    ASSERT_TRUE(kitchen);
    tapNode(kitchen->getFoodButton());
    EXPECT_EQ(CoinManager::shared().getFood(), 0);
    app->advance(FeedScene::kEatSeconds + 0.2);
    ASSERT_EQ(kitchen->getBricks().size(), size_t(FeedScene::kBricks));
    while (!kitchen->getBricks().empty() && !kitchen->isDismissed()) {
        eng::RefPtr<eng::Sprite> brick = kitchen->getBricks().back();
        tapNode(brick.get());
        app->advance(0.1);
    }
    EXPECT_EQ(PetData::load()->getState(), PetData::kLeaving);

    // The goodbye, the bus, the trip.
    eng::RefPtr<BusStation> station(onScreen<BusStation>());
    ASSERT_TRUE(station);
    app->advance(0.6);
    EXPECT_FALSE(kitchen->getParent());
    for (int i = 0; i < 4; ++i) {
        app->advance(0.8);
        tapNode(station->getNextButton());
    }
    app->advance(3.5);
    EXPECT_EQ(PetData::load()->getState(), PetData::kAway);
    ASSERT_TRUE(station->getBoostButton());
    const int trip = PetData::load()->getBackTime();
    tapNode(station->getBoostButton());
    EXPECT_EQ(PetData::load()->getBackTime(), trip - 1800);
    EXPECT_EQ(CoinManager::shared().getFastPass(), 0);
    app->advance(BusStation::kBoostAnimationSeconds + 0.2);
    station->dismiss();
    app->advance(0.5);

    // The rest of the trip passes; the flag at home brings up the return dialog once.
    eng::Clock::advance(double(PetData::load()->getBackTime()));
    app->advance(1.5);
    EXPECT_TRUE(PetData::load()->isBack());
    eng::RefPtr<PetBackDialog> back(onScreen<PetBackDialog>());
    ASSERT_TRUE(back);
    EXPECT_EQ(countOnScreen<PetBackDialog>(), 1);
    tapNode(back->getOpenButton());
    app->advance(1.0);
    EXPECT_EQ(PetData::load()->getState(), PetData::kGift);

    // The gift box: a photo, shown large, then into the album.
    content = dynamic_cast<FirstTabContent*>(dynamic_cast<HomeScene*>(app->runningScene())->getTabContent(0));
    ASSERT_TRUE(content && content->getGiftBox());
    tapNode(content->getGiftBox());
    app->advance(0.5);
    ASSERT_EQ(PetData::load()->getPhotos().size(), 1u);
    const int photo = PetData::load()->getPhotos().front();
    eng::RefPtr<PhotoDialog> shown(onScreen<PhotoDialog>());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->getIndex(), photo);
    ASSERT_TRUE(shown->getFlyTo().has_value());
    tapNode(shown->getCloseButton());
    app->advance(0.1);
    EXPECT_LT(shown->getPhoto()->getScale(), PhotoDialog::kPhotoScale);
    app->advance(0.6);
    EXPECT_TRUE(shown->isDismissed());
    EXPECT_EQ(PetData::load()->getLevel(), 6);
    EXPECT_EQ(PetData::load()->getState(), PetData::kHome);

    // The album button opens the book with the new photo on its first page, and the photo opens.
    content = dynamic_cast<FirstTabContent*>(dynamic_cast<HomeScene*>(app->runningScene())->getTabContent(0));
    ASSERT_TRUE(content && content->getAlbumButton());
    tapNode(content->getAlbumButton());
    app->advance(0.6);
    auto* book = dynamic_cast<PictureBookScene*>(app->runningScene());
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->getPage(0));
    EXPECT_EQ(book->getPage(0)->getPhoto(0), photo);
    EXPECT_EQ(book->getPage(0)->getPhoto(1), -1);
    tapNode(book->getPage(0)->getPrint(0));
    app->advance(0.5);
    eng::RefPtr<PhotoDialog> opened(onScreen<PhotoDialog>());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->getIndex(), photo);
    EXPECT_FALSE(opened->getFlyTo().has_value());
    tapNode(opened->getCloseButton());
    app->advance(0.5);
    SceneStack::back();
    app->advance(0.6);
    EXPECT_TRUE(dynamic_cast<HomeScene*>(app->runningScene()));
}

} // namespace
