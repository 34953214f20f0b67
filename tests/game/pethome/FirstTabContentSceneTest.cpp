#include "game/pethome/FirstTabContent.h"

#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Widget.h"
#include "game/base/BuildConfig.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/pet/PetData.h"
#include "game/pet/SkinManager.h"
#include "game/pethome/DecorSprite.h"
#include "game/pethome/HungryDialog.h"
#include "game/pethome/NewSkinDialog.h"
#include "game/pethome/PetBackDialog.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetHomeBg.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PetInfoView.h"
#include "game/pethome/PetNameDialog.h"
#include "game/pethome/PetOutFlag.h"
#include "game/pethome/SkinShop.h"
#include "game/pethome/SkinShopItemView.h"
#include "game/shell/GameWiring.h"
#include "game/shell/HomeScene.h"
#include "game/shell/HomeTabBar.h"
#include "game/storage/EncryptedFile.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/GoodEditView.h"
#include "game/ui/KPQButton.h"

#include "tests/support/NodeSearch.h"
#include "tests/support/ShellSceneFixture.h"

#include <gtest/gtest.h>

using namespace game;
using testsupport::findNode;

namespace {

struct PetHomeSceneTest : testsupport::ShellSceneFixture {
    void SetUp() override {
        ShellSceneFixture::SetUp();
        for (const char* sheet : {"res/v2.plist", "res/pet.plist", "res/pet2.plist"})
            eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet);
        HomeScene::installHomeFactory();
    }
    // A dog stored as `record`, then the home scene.
    HomeScene* homeWith(const nlohmann::json& record) {
        eng::AsyncTaskPool::getInstance().waitUntilIdle();
        EXPECT_TRUE(
            EncryptedFile::writeObject(PetData::kFileName, nimbo::BuildConfig::shared().petKey, record));
        PetData::unload();
        return showHome();
    }
    HomeScene* showHome() {
        HomeScene* home = HomeScene::create();
        app->runScene(home);
        app->advance(0.5);
        return home;
    }
    FirstTabContent* tab(HomeScene* home) { return dynamic_cast<FirstTabContent*>(home->getTabContent(0)); }
    eng::Scene* scene() { return app->runningScene(); }
    int64_t now() const { return eng::Clock::nowSeconds(); }
};

// The tab's content in each state of the dog, with the tab bar's rule.
TEST_F(PetHomeSceneTest, ContentFollowsTheState) {
    struct Case {
        const char* name;
        nlohmann::json record;
        bool pet, badge, flag, gift, menu, tabs;
    } cases[] = {
        {"a new dog at home", nlohmann::json::object(), true, true, false, false, true, false},
        {"at home from level 3", {{"lv", 3}, {"exp", 2}}, true, true, false, false, true, true},
        {"away on a trip", {{"lv", 4}, {"leave", now() - 60}}, false, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeScene* home = homeWith(c.record);
        FirstTabContent* content = tab(home);
        EXPECT_EQ(content->getPet() != nullptr, c.pet);
        EXPECT_EQ(content->getInfoView() != nullptr, c.badge);
        EXPECT_EQ(content->getOutFlag() != nullptr, c.flag);
        EXPECT_EQ(content->getGiftBox() != nullptr, c.gift);
        EXPECT_EQ(content->getPlayButton() != nullptr, c.menu);
        EXPECT_EQ(home->getTabBar()->isVisible(), c.tabs);
        if (c.menu) {
            // Away, the dog can be neither dressed nor fed.
            const bool home = PetData::load()->isHome();
            EXPECT_EQ(content->getSkinButton()->isEnabled(), home);
            EXPECT_EQ(content->getFeedButton()->isEnabled(), home);
            EXPECT_TRUE(content->getCheckInEntry());
            EXPECT_EQ(content->getChildByTag(FirstTabContent::kDailyEntryTag), content->getDailyEntry());
        }
    }
}

// A first cycle as the player meets it: bricks complete level 1, the dog leaves and is back at once, the
// return message, the gift box with the fixed first outfit, DRESS UP, and home again at level 2.
TEST_F(PetHomeSceneTest, FirstCycleThroughTheHome) {
    HomeScene* home = showHome();
    FirstTabContent* content = tab(home);
    PetData* pet = PetData::load();
    for (int i = 0; i < 14; ++i)
        pet->addExp();
    EXPECT_EQ(pet->getState(), PetData::kHome);
    EXPECT_TRUE(content->getPet());
    pet->addExp();
    EXPECT_EQ(pet->getState(), PetData::kLeaving);
    EXPECT_FALSE(content->getPet()); // rebuilt: the badge and the flag
    EXPECT_TRUE(content->getInfoView());

    // Back home from the puzzle: the start-up chain sends the dog off; below level 4 it is back at once.
    home = showHome();
    content = tab(home);
    EXPECT_EQ(pet->getState(), PetData::kBack);
    EXPECT_FALSE(home->getTabBar()->isVisible());
    PetBackDialog* back = findNode<PetBackDialog>(scene());
    ASSERT_TRUE(back);
    tapNode(back->getOpenButton());
    app->advance(0.5);
    EXPECT_EQ(pet->getState(), PetData::kGift);
    ASSERT_TRUE(content->getGiftBox());
    ASSERT_TRUE(content->getPet());
    EXPECT_TRUE(content->getPet()->isShowingTips()); // "Check out what I found!"
    EXPECT_FALSE(content->getPet()->isTouchable());

    tapNode(content->getGiftBox());
    app->advance(0.5);
    auto* dialog = findNode<NewSkinDialog>(scene());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getItemId(), SkinManager::kFixGiftItem);
    EXPECT_FALSE(SkinManager::getInstance().isLocked(SkinManager::kFixGiftItem));
    tapNode(dialog->getDressButton());
    app->advance(0.5);

    EXPECT_EQ(pet->getState(), PetData::kHome);
    EXPECT_EQ(pet->getLevel(), 2);
    EXPECT_TRUE(pet->isSkinItemOn(SkinManager::kFixGiftItem));
    ASSERT_TRUE(content->getPet());
    // The new hat is on the dog.
    bool wearing = false;
    for (DecorSprite* decor : content->getPet()->getDecorSprites())
        wearing = wearing || decor->getItemId() == SkinManager::kFixGiftItem;
    EXPECT_TRUE(wearing);
    // "All my clothes are here" with the arrow at SKIN, then the hunger hint.
    EXPECT_TRUE(content->getPet()->isShowingTips());
    ASSERT_TRUE(content->getArrow());
    EXPECT_EQ(content->getQueuedTipsCount(), 1u);
    const std::vector<std::string> events = host.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Pet_level2_outfit_get"), events.end());
    app->tap({10, 10});
    app->advance(0.1);
    EXPECT_EQ(content->getQueuedTipsCount(), 0u);
    app->tap({10, 10});
    app->advance(0.5);
    EXPECT_FALSE(content->getArrow());
    EXPECT_TRUE(content->getPet()->isTouchable());
}

// Back from level 2 the dog introduces the rest of the game: three words, then a tour of the tab bar, then
// the popular tab.
TEST_F(PetHomeSceneTest, LevelTwoReturnTourOfTheTabBar) {
    HomeScene* home = homeWith({{"lv", 2}, {"leave", now() - 10}});
    FirstTabContent* content = tab(home);
    PetBackDialog* back = findNode<PetBackDialog>(scene());
    ASSERT_TRUE(back);
    tapNode(back->getOpenButton());
    app->advance(0.5);
    ASSERT_EQ(PetData::load()->getState(), PetData::kGift);
    EXPECT_FALSE(content->getGiftBox()); // no gift box at level 2
    ASSERT_TRUE(content->getPet());
    EXPECT_EQ(content->getQueuedTipsCount(), 2u);
    app->tap({10, 10});
    app->tap({10, 10});
    app->advance(0.1);
    // The last words shown: the tour starts, the dog is at level 3 and the tab bar shows.
    EXPECT_EQ(PetData::load()->getLevel(), 3);
    EXPECT_EQ(PetData::load()->getState(), PetData::kHome);
    EXPECT_TRUE(home->getTabBar()->isVisible());
    FirstUseTips* tour = findNode<FirstUseTips>(scene());
    ASSERT_TRUE(tour);
    eng::Widget* first = home->getTabItems()[0];
    EXPECT_EQ(first->getParent(), tour); // lifted above the dimming
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tour->getIndex(), i);
        app->tap({375, 700});
        app->advance(0.1);
    }
    EXPECT_FALSE(findNode<FirstUseTips>(scene()));
    EXPECT_EQ(first->getParent(), home->getTabBar());
    // "Check the most liked puzzles", pointing at the popular tab.
    ASSERT_TRUE(content->getPet());
    EXPECT_TRUE(content->getPet()->isShowingTips());
    EXPECT_TRUE(content->getArrow());
}

// The play button: the first built-in level before any is finished, the built-in gallery after.
TEST_F(PetHomeSceneTest, PlayButtonLeadsIntoTheLevels) {
    int galleries = 0;
    std::vector<LevelData*> opened;
    PetHomeHooks hooks;
    hooks.openBuiltinGallery = [&] { ++galleries; };
    hooks.openLevel = [&](LevelData* level) { opened.push_back(level); };
    installPetHomeHooks(std::move(hooks));
    host.setZipEntry("builtin.dat", "index",
                     nlohmann::json::to_msgpack(nlohmann::json::array({{{"id", 31}}, {{"id", 32}}})));
    LevelManager::unload();
    HomeScene* home = showHome();
    BuiltinDataSource* builtin = LevelManager::getInstance().getKPQLevels();
    ASSERT_TRUE(builtin && builtin->getCount() > 1);
    tapNode(tab(home)->getPlayButton());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], builtin->getLevels()[0].get());
    EXPECT_EQ(galleries, 0);

    StateManager::getInstance().setFinished(builtin->getLevels()[0].get(), 30.f, false);
    tapNode(tab(home)->getPlayButton());
    EXPECT_EQ(galleries, 1);
    EXPECT_EQ(opened.size(), 1u);
    installGameWiring();
    LevelManager::unload();
}

TEST_F(PetHomeSceneTest, TripFlagCountsDownToTheReturn) {
    HomeScene* home = homeWith({{"lv", 4}, {"leave", now() - 7000}});
    FirstTabContent* content = tab(home);
    ASSERT_TRUE(content->getOutFlag());
    EXPECT_EQ(content->getOutFlag()->getTimeLabel()->getString().empty(), false);
    EXPECT_FALSE(findNode<PetBackDialog>(scene()));
    app->advance(201);
    PetBackDialog* back = findNode<PetBackDialog>(scene());
    ASSERT_TRUE(back);
    tapNode(back->getOpenButton());
    app->advance(0.5);
    EXPECT_EQ(PetData::load()->getState(), PetData::kGift);
    EXPECT_TRUE(content->getGiftBox());
}

TEST_F(PetHomeSceneTest, IdleHintAfterTenSeconds) {
    HomeScene* home = homeWith({{"lv", 2}});
    FirstTabContent* content = tab(home);
    ASSERT_TRUE(content->getPet());
    // The start-up asks for food first; closed, the dog asks itself later.
    eng::RefPtr<HungryDialog> hungry(findNode<HungryDialog>(scene()));
    ASSERT_TRUE(hungry);
    tapNode(hungry->getCloseButton());
    app->advance(0.5);
    app->advance(8.5);
    EXPECT_FALSE(content->getPet()->isShowingTips());
    app->advance(2);
    // A level-2 dog that never ate: "I'm starving T-T" pointing at FEED.
    EXPECT_TRUE(content->getPet()->isShowingTips());
    ASSERT_TRUE(content->getArrow());
    app->tap({10, 10});
    app->advance(0.5);
    EXPECT_FALSE(content->getArrow());
}

TEST_F(PetHomeSceneTest, TouchingTheDog) {
    HomeScene* home = showHome();
    Pet* dog = tab(home)->getPet();
    ASSERT_TRUE(dog);
    const eng::Rect box = dog->getHitBox();
    const eng::Vec2 inside = dog->getParent()->convertToWorldSpace({box.midX(), box.midY()});
    app->tap(inside);
    app->advance(0.1);
    EXPECT_TRUE(dog->isShowingTips() || dog->isShowingEmoji());
    const std::vector<std::string> events = host.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Pet_home_dog_click"), 1);
    // Outside the hit box (above the head, where the hat goes) nothing happens.
    app->advance(3);
    app->tap(dog->getParent()->convertToWorldSpace({box.midX(), box.maxY() + 30}));
    const std::vector<std::string> later = host.events();
    EXPECT_EQ(std::count(later.begin(), later.end(), "Pet_home_dog_click"), 1);
}

// While the dog is away the cat minds the house: the in-game and box looks are the cat's.
TEST_F(PetHomeSceneTest, TheCatStandsInWhileTheDogIsAway) {
    homeWith({{"lv", 4}, {"leave", now() - 60}});
    eng::RefPtr<Pet> stand(Pet::create());
    ASSERT_TRUE(stand);
    const std::pair<int, int> cases[] = {
        {kPetGame, kPetCatIdle}, {kPetPush, kPetCatPush}, {kPetLay, kPetLay}};
    for (auto [asked, shown] : cases) {
        stand->startAnimation(asked);
        EXPECT_EQ(stand->getAnimation(), shown) << asked;
        EXPECT_EQ(stand->getFrame(), 0);
    }
}

// Coming out of the box plays its 23 frames once, then the dog rests.
TEST_F(PetHomeSceneTest, OutOfTheBoxPlaysOnce) {
    HomeScene* home = showHome();
    Pet* dog = tab(home)->getPet();
    ASSERT_TRUE(dog);
    int done = 0;
    dog->startAnimation(kPetOutBox, [&] { ++done; });
    app->advance(22 * Pet::kFrameSeconds + 0.05);
    EXPECT_EQ(dog->getAnimation(), kPetOutBox);
    EXPECT_EQ(dog->getFrame(), 22);
    app->advance(Pet::kFrameSeconds);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dog->getAnimation(), kPetIdle);
    app->advance(10 * Pet::kFrameSeconds);
    EXPECT_EQ(done, 1);
}

TEST_F(PetHomeSceneTest, ShopLocksAndDressesAndTheHomeFollows) {
    HomeScene* home = homeWith({{"lv", 3}, {"unlockSkins", "65538,131074"}, {"feed", now()}, {"drink", now()}});
    PetHomeBg* world = findNode<PetHomeBg>(home);
    ASSERT_TRUE(world);
    tapNode(tab(home)->getSkinButton());
    app->advance(0.5);
    SkinShop* shop = findNode<SkinShop>(scene());
    ASSERT_TRUE(shop);
    auto item = [shop](uint32_t id) -> SkinShopItemView* {
        for (auto* list : {&shop->getOutfitItems(), &shop->getHouseItems()})
            for (SkinShopItemView* view : *list)
                if (view->getItemId() == id)
                    return view;
        return nullptr;
    };
    ASSERT_TRUE(item(0x10001));
    EXPECT_TRUE(item(0x10001)->isLockedLook());
    EXPECT_FALSE(item(0x10002)->isLockedLook());
    EXPECT_TRUE(item(0x10206)->getTick()->isVisible()); // the default collar is worn

    PetData* pet = PetData::load();
    tapNode(item(0x10002));
    EXPECT_TRUE(pet->isSkinItemOn(0x10002));
    EXPECT_TRUE(item(0x10002)->getTick()->isVisible());
    EXPECT_EQ(tab(home)->getPet()->getDecorSprites().size(), 2u);

    shop->selectTab(1);
    app->advance(0.1);
    tapNode(item(0x20002)); // the other sky replaces the first
    EXPECT_EQ(world->getSky()->getTag(), int(0x20002));
    EXPECT_FALSE(item(0x20001)->getTick()->isVisible());
    const std::vector<std::string> events = host.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Pet_home_house"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "Pet_home_house_changed"), events.end());

    // Locked: nothing changes.
    const auto before = pet->getSkins();
    tapNode(item(0x10003));
    EXPECT_EQ(pet->getSkins(), before);

    // A touch above the drawer closes it.
    app->tap({375, 1300});
    app->advance(0.5);
    EXPECT_FALSE(findNode<SkinShop>(scene()));

    // Worn items survive a restart.
    eng::AsyncTaskPool::getInstance().waitUntilIdle();
    PetData::unload();
    EXPECT_TRUE(PetData::load()->isSkinItemOn(0x10002));
    EXPECT_TRUE(PetData::load()->isSkinItemOn(0x20002));
}

TEST_F(PetHomeSceneTest, NamingTheDog) {
    HomeScene* home = showHome();
    PetInfoView* badge = tab(home)->getInfoView();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->getNameLabel()->getString(), "PUG");
    tapNode(badge);
    app->advance(0.5);
    eng::RefPtr<PetNameDialog> dialog(findNode<PetNameDialog>(scene())); // kept past its dismissal
    ASSERT_TRUE(dialog);
    dialog->getEditView()->setText("   ");
    tapNode(dialog->getSaveButton());
    app->advance(0.5);
    EXPECT_FALSE(dialog->isDismissed()); // blank: the dialog stays, the name too
    EXPECT_FALSE(PetData::load()->hasName());
    dialog->getEditView()->setText("  Rex ");
    tapNode(dialog->getSaveButton());
    app->advance(0.5);
    EXPECT_TRUE(dialog->isDismissed());
    EXPECT_EQ(PetData::load()->getName(), "Rex");
    EXPECT_EQ(badge->getNameLabel()->getString(), "Rex");
}

} // namespace
