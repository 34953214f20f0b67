/*
 * Runs the kitchen from the press on a button to the last brick. eatFood and drinkWater pick a
 * payment; items and coins lead straight to the eating or drinking animation, while a video leaves
 * its unit in pendingVideo_ until an answer comes. The animation methods record the meal, raise
 * busy_, fill bricks_ and schedule afterFeed, which lowers busy_ again. Touches and automatic
 * collection both end in collectBrick, and the play button returns once the meal is over and
 * bricks_ is empty. dismissed_ goes up once, in dismiss or when a brick completes the level, and
 * blocks further payments and rewards.
 */
#include "game/pethome/FeedScene.h"

#include "game/model/Random.h"

#include "engine/nodes/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/BusStation.h"
#include "game/pethome/FeedProgress.h"
#include "game/pethome/FirstTabContent.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PetHud.h"
#include "game/ui/Align.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"
#include "game/ui/TipsArrow.h"

#include <algorithm>

#include <string>

namespace game {

namespace {

constexpr int kNotHungryText = 34;
constexpr int kNotThirstyText = 35;
constexpr int kWantFoodText = 36;
constexpr int kWantWaterText = 37;
constexpr int kCollectText = 38;
constexpr int kTrainingText = 28;
constexpr int kVideoNotFinishedText = 612;
constexpr uint32_t kPriceColor = 0xFFFFFFFF;
constexpr float kButtonWidth = 150.f;
constexpr float kButtonHeight = 168.f;
constexpr float kBrickFallHeight = 400.f;
constexpr float kBrickScale = 1.5f;
constexpr int kBowlTag = 31;
// The top of the mug in the kitchen picture, in its pixels from the top left.
constexpr float kMugTop[2] = {480.f, 402.f};

} // namespace

// A failed init gives back the reference held since new; success hands it to the autorelease pool,
// so the caller must add the kitchen to a parent to keep it.
FeedScene* FeedScene::create() {
    auto* kitchen = new FeedScene();
    if (!kitchen->init()) {
        kitchen->release();
        return nullptr;
    }
    kitchen->autorelease();
    return kitchen;
}

FeedScene* FeedScene::show() {
    eng::Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    FeedScene* kitchen = create();
    if (!kitchen)
        return nullptr;
    scene->addChild(kitchen, kZOrder);
    return kitchen;
}

void openKitchen() {
    FeedScene::show();
}

// Repeats the removal of dismiss and onExit, so the manager is not left with a pointer to a
// destroyed kitchen.
FeedScene::~FeedScene() {
    AdManager::getInstance().removeListener(this);
}

bool FeedScene::init() {
    if (!initOverlay("res/kitchen.png"))
        return false;
    const eng::Size screen = getScreenSize();
    const eng::Vec2 center = getCenter();
    // Steam rising from the mug on the window sill.
    if (auto* steam = eng::ParticleSystem::create("particle/coffee.plist")) {
        // The mug is given in picture pixels with y running down, while the scene needs an offset
        // from the centre with y running up. For a picture of 1000 by 1600 that is (480 - 500, 800
        // - 402) = (-20, 398), multiplied by the scale of the background.
        const eng::Size picture = getBackgroundSize();
        steam->setPosition(center + eng::Vec2(kMugTop[0] - picture.width / 2, picture.height / 2 - kMugTop[1]) *
                                        getBackgroundScale());
        addChild(steam, 1);
    }
    pet_ = Pet::create();
    if (pet_) {
        pet_->setTouchable(false);
        pet_->setPosition(center + eng::Vec2(0, -120));
        // Layers from back to front: steam 1, dog 10, bowl 12, bricks 15, front picture 20,
        // progress bar 25, feed and play buttons and badge 30, arrow 40.
        addChild(pet_, 10);
    }
    if (auto* front = eng::Sprite::create("feed/front.png")) {
        front->setAnchorPoint({0.5f, 0.f});
        front->setScale(screen.width / front->getContentSize().width);
        front->setPosition(center.x, 0.f);
        addChild(front, 20);
    }

    foodButton_ = createFeedButton("feed/btn_food.png");
    foodButton_->setCallBack([this](KPQButton*) { eatFood(); });
    Align(foodButton_).centerX(-240).bottomMargin(48 + getSafeBottom());
    waterButton_ = createFeedButton("feed/btn_water.png");
    waterButton_->setCallBack([this](KPQButton*) { drinkWater(); });
    Align(waterButton_).centerX(240).bottomMargin(48 + getSafeBottom());
    updateFood();
    updateWater();

    playButton_ = KPQButton::create("pet/play_classic.png");
    playButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        playGame();
    });
    addChild(playButton_, 30);
    Align(playButton_).centerX().bottomMargin(40 + getSafeBottom());
    playButton_->setVisible(PetData::load()->getDefaultFeedType() == 0);

    backButton_ = addBackButton([this] { dismiss(); });

    hud_ = PetHud::create();
    if (hud_) {
        addChild(hud_, 30);
        Align(hud_).rightMargin(14).topMargin(110);
    }
    arrow_ = TipsArrow::create();
    if (arrow_) {
        arrow_->setVisible(false);
        addChild(arrow_, 40);
    }

    // A moment after opening the dog says what it wants.
    scheduleOnce(
        [this](float) {
            // Asked when the timer fires, as a meal may have started within that second. Type 0
            // means no wish, 2 is water, and other values are treated as food.
            const int type = PetData::load()->getDefaultFeedType();
            if (busy_ || type == 0)
                return;
            showDogTips(type == 2 ? kWantWaterText : kWantFoodText, 0.f);
            pointAt(type == 2 ? waterButton_ : foodButton_);
        },
        1.f, "tips");
    return true;
}

KPQButton* FeedScene::createFeedButton(const char* picture) {
    KPQButton* button = KPQButton::create();
    button->setBackground(picture);
    button->setContentSize({kButtonWidth, kButtonHeight});
    button->setTextAlign(KPQButton::kHorizontal);
    button->setTextMargin(4.f);
    button->setIconOffset({0.f, -52.f});
    addChild(button, 30);
    return button;
}

// Shows how the next press would be paid, so the cases must keep the order of eatFood and
// drinkWater. With 3 items it reads x3 whatever the coins; with none and 50 coins, the coin and
// 50; with none and 49 coins, the free picture without text.
void FeedScene::updatePrice(KPQButton* button, int items) {
    if (items > 0) {
        button->setIcon("");
        button->setText("x" + std::to_string(items), 34.f, eng::Color4B::fromArgb(kPriceColor));
    } else if (CoinManager::shared().getCoins() >= kPrice) {
        button->setIcon("feed/btn_coin.png");
        button->setText(std::to_string(kPrice), 34.f, eng::Color4B::fromArgb(kPriceColor));
    } else {
        button->setIcon("feed/free.png");
        button->setText("");
    }
    button->enableBold();
    if (eng::Label* label = button->getLabel())
        label->setPositionY(label->getPositionY());
    // The layout runs before the positions below are set, because it arranges icon and text itself
    // and would overwrite them.
    button->forceLayout();
    // The price sits in the lower part of the tile, under the picture.
    if (eng::Label* label = button->getLabel())
        label->setPositionY(30.f);
    if (eng::Sprite* icon = button->getIcon())
        icon->setPositionY(30.f);
    // The tile is 150 wide with its middle at 75: coin and number stand at 45 and 95, a lone count
    // or free picture at 75.
    if (items <= 0 && CoinManager::shared().getCoins() >= kPrice) {
        if (eng::Label* label = button->getLabel())
            label->setPositionX(kButtonWidth / 2 + 20.f);
        if (eng::Sprite* icon = button->getIcon())
            icon->setPositionX(kButtonWidth / 2 - 30.f);
    } else if (items > 0) {
        if (eng::Label* label = button->getLabel())
            label->setPositionX(kButtonWidth / 2);
    } else if (eng::Sprite* icon = button->getIcon()) {
        icon->setPositionX(kButtonWidth / 2);
    }
}

void FeedScene::updateFood() {
    updatePrice(foodButton_, CoinManager::shared().getFood());
}

void FeedScene::updateWater() {
    updatePrice(waterButton_, CoinManager::shared().getWater());
}

void FeedScene::showDogTips(int text, float seconds) {
    if (pet_)
        pet_->showTips(L_STR(text), seconds);
}

void FeedScene::pointAt(eng::Node* node) {
    if (arrow_ && node)
        arrow_->showAt(node, TipsArrow::kAbove);
}

void FeedScene::hideTips() {
    if (pet_)
        pet_->hideTips();
    if (arrow_) {
        arrow_->stopAllActions();
        arrow_->setVisible(false);
    }
}

// --- Paying ----------------------------------------------------------------------------------------------

void FeedScene::eatFood() {
    Sounds::playEffect(Sounds::kClick);
    if (busy_ || dismissed_ || pendingVideo_ >= 0)
        return;
    // Tested before any payment, so a dog that is not hungry costs the player nothing.
    if (!PetData::load()->wantFood()) {
        showDogTips(kNotHungryText, 2.f);
        return;
    }
    hideTips();
    CoinManager& coins = CoinManager::shared();
    if (coins.useFood()) {
        nimbo::onEvent("Pet_kitchen_food");
        showEatAnimation();
    } else if (coins.useCoins(kPrice)) {
        nimbo::onEvent("Pet_kitchen_food_coin");
        showEatAnimation();
    } else {
        nimbo::onEvent("Pet_kitchen_food_video");
        // Set before the request, so that an answer arriving from inside show already finds its
        // unit here.
        pendingVideo_ = kAdFood;
        AdManager::getInstance().show(kAdFood);
    }
}

void FeedScene::drinkWater() {
    Sounds::playEffect(Sounds::kClick);
    if (busy_ || dismissed_ || pendingVideo_ >= 0)
        return;
    if (!PetData::load()->wantWater()) {
        showDogTips(kNotThirstyText, 2.f);
        return;
    }
    hideTips();
    CoinManager& coins = CoinManager::shared();
    if (coins.useWater()) {
        nimbo::onEvent("Pet_kitchen_water");
        showDrinkAnimation();
    } else if (coins.useCoins(kPrice)) {
        nimbo::onEvent("Pet_kitchen_water_coin");
        showDrinkAnimation();
    } else {
        nimbo::onEvent("Pet_kitchen_water_video");
        pendingVideo_ = kAdWater;
        AdManager::getInstance().show(kAdWater);
    }
}

// A reward for another unit leaves the wait untouched. The matching one resets pendingVideo_
// before feeding, so a second report of the same video no longer matches.
void FeedScene::onRewardReceived(int unit) {
    if (unit != pendingVideo_ || dismissed_)
        return;
    pendingVideo_ = -1;
    if (unit == kAdFood)
        showEatAnimation();
    else if (unit == kAdWater)
        showDrinkAnimation();
}

void FeedScene::onRewardMissed(int unit, bool failed) {
    if (unit != pendingVideo_)
        return;
    // Cleared after a failure or dismissal too, since a pending unit blocks both feed buttons.
    pendingVideo_ = -1;
    // A failure has its own notice; a video closed early gets the dog's word that it counts only whole.
    if (!failed && !dismissed_)
        showDogTips(kVideoNotFinishedText, 2.f);
}

// --- Eating and drinking -----------------------------------------------------------------------------------

void FeedScene::showBowl(const char* frames, int count, float seconds, float visible) {
    // The old bowl still fades for 0.3 seconds when busy_ is already down, so a quick second meal
    // can meet it.
    if (eng::Node* old = getChildByTag(kBowlTag))
        old->removeFromParent();
    auto* bowl = eng::Sprite::createWithSpriteFrameName("feed/bowl.png");
    if (!bowl)
        return;
    // Lets the food inside, a child of the bowl, fade together with it.
    bowl->setCascadeOpacityEnabled(true);
    bowl->setPosition(getCenter() + eng::Vec2(0, -250));
    addChild(bowl, 12, kBowlTag);
    // Frames run from the highest number down to 1: food with count 4 plays food_4, food_3,
    // food_2, food_1. The count must be at least 1, as the first name is also the still picture
    // shown before the animation.
    std::vector<std::string> names;
    for (int i = count; i >= 1; --i)
        names.push_back(std::string(frames) + std::to_string(i) + ".png");
    if (auto* content = eng::Sprite::createWithSpriteFrameName(names.front())) {
        content->setPosition(bowl->getContentSize().width / 2, bowl->getContentSize().height / 2);
        bowl->addChild(content);
        // Each frame gets an equal share: 1 / 4 = 0.25 seconds for food, 0.5 / 7, about 0.07, for
        // water.
        if (eng::Animation* animation = eng::Animation::createWithFrameNames(names, seconds / float(count)))
            content->runAction(
                eng::Sequence::create(eng::DelayTime::create(0.3f), eng::Animate::create(animation)));
    }
    bowl->runAction(eng::Sequence::create(eng::DelayTime::create(visible), eng::FadeOut::create(0.3f),
                                          eng::RemoveSelf::create()));
}

void FeedScene::showEatAnimation() {
    // Both tiles are redrawn because they depend on the same coins: paying 50 out of 60 for food
    // leaves 10, which also turns a water tile without items to the free picture.
    updateFood();
    updateWater();
    busy_ = true;
    // The meal counts from its start, so closing the kitchen before the bar is full does not undo
    // it.
    PetData::load()->feed();
    if (playButton_)
        playButton_->setVisible(false);
    if (FeedProgress* bar = FeedProgress::create(FeedProgress::kFood, kEatSeconds)) {
        bar->setPosition(getCenter() + eng::Vec2(14, 250));
        addChild(bar, 25);
    }
    if (pet_)
        pet_->startAnimation(kPetEat);
    showBrick();
    showBowl("feed/food_", 4, 1.f, kEatSeconds);
    scheduleOnce([this](float) { afterFeed(); }, kEatSeconds, "afterFeed");
}

void FeedScene::showDrinkAnimation() {
    updateFood();
    updateWater();
    busy_ = true;
    PetData::load()->drink();
    if (playButton_)
        playButton_->setVisible(false);
    if (FeedProgress* bar = FeedProgress::create(FeedProgress::kWater, kDrinkSeconds)) {
        bar->setPosition(getCenter() + eng::Vec2(14, 250));
        addChild(bar, 25);
    }
    if (pet_)
        pet_->startAnimation(kPetEat);
    showBrick();
    showBowl("feed/water_", 7, 0.5f, kDrinkSeconds);
    scheduleOnce([this](float) { afterFeed(); }, kDrinkSeconds, "afterFeed");
}

void FeedScene::afterFeed() {
    busy_ = false;
    if (pet_)
        pet_->startIdleAnimation();
    // All bricks may have been picked up during the meal. If some remain, collectBrick brings the
    // game button with the last one.
    if (bricks_.empty())
        showGameButton();
    else
        showDogTips(kCollectText, 0.f);
}

// --- Bricks ------------------------------------------------------------------------------------------------

void FeedScene::autoCollectBricksIfAny() {
    // A copy, because collectBrick erases from bricks_ as the timers fire. Each timer also holds
    // its own reference to the sprite.
    std::vector<eng::RefPtr<eng::Sprite>> lying = bricks_;
    for (size_t i = 0; i < lying.size(); ++i) {
        eng::RefPtr<eng::Sprite> brick = lying[i];
        // The bricks leave 0.1 seconds apart, the fifth after 0.4. One that the player touches
        // first is no longer in bricks_, so collectBrick ignores the late call.
        scheduleOnce([this, brick](float) { collectBrick(brick.get()); }, 0.1f * float(i),
                     "brick" + std::to_string(i));
    }
}

void FeedScene::showBrick() {
    // Must come before the new bricks are added, or they would be collected with the old ones.
    autoCollectBricksIfAny();
    // Shuffled indices into kBrickSpots: no spot is used twice, only the order of landing changes.
    std::vector<int> order = {0, 1, 2, 3, 4};
    shuffle(order, sharedRandom()); // the game's one generator, so a replay drops them alike
    const eng::Vec2 center = getCenter();
    collected_ = 0;
    for (int i = 0; i < kBricks; ++i) {
        auto* brick = eng::Sprite::createWithSpriteFrameName("done/brick.png");
        if (!brick)
            continue;
        const eng::Vec2 spot =
            center + eng::Vec2(kBrickSpots[order[size_t(i)]][0], kBrickSpots[order[size_t(i)]][1]);
        brick->setPosition(spot + eng::Vec2(0, kBrickFallHeight));
        // Besides hiding the brick until its turn, opacity 0 keeps onTouchBegan from picking it.
        brick->setOpacity(0);
        brick->setScale(1.f);
        addChild(brick, 15);
        // Brick i appears after 1.5 + 0.5 * i seconds and takes 0.6 more to fade in, grow and
        // drop. The first has landed at 2.1 seconds, the last at 4.1.
        brick->runAction(eng::Sequence::create(eng::DelayTime::create(1.5f + 0.5f * float(i)),
                                               eng::FadeIn::create(0.1f),
                                               eng::ScaleTo::create(0.2f, kBrickScale),
                                               eng::EaseBounceOut::create(eng::MoveTo::create(0.3f, spot))));
        bricks_.push_back(brick);
    }
}

bool FeedScene::onTouchBegan(eng::Touch* touch) {
    if (!PetOverlay::onTouchBegan(touch))
        return false;
    // The brick on top (added last) is taken first.
    for (auto it = bricks_.rbegin(); it != bricks_.rend(); ++it) {
        eng::Sprite* brick = it->get();
        if (brick->getOpacity() == 0)
            continue;
        eng::Rect box = brick->getBoundingBox();
        // A finger is larger than a brick: some room around it.
        box = eng::Rect(box.origin.x - 20.f, box.origin.y - 20.f, box.size.width + 40.f,
                        box.size.height + 40.f);
        if (box.containsPoint(convertToNodeSpace(touch->getLocation()))) {
            // The call can erase from bricks_ and invalidate the iterator, so the loop must stop
            // here; a touch takes one brick at most.
            collectBrick(brick);
            break;
        }
    }
    return true;
}

void FeedScene::collectBrick(eng::Sprite* brick) {
    auto it = std::find_if(bricks_.begin(), bricks_.end(),
                           [brick](const eng::RefPtr<eng::Sprite>& each) { return each.get() == brick; });
    if (it == bricks_.end() || dismissed_)
        return;
    eng::RefPtr<eng::Sprite> held = *it;
    bricks_.erase(it);
    Sounds::playEffect(Sounds::kClick);
    // A brick may be caught while fading in or falling; those actions must end before its flight
    // to the badge.
    held->stopAllActions();
    held->setOpacity(255);
    eng::Vec2 target = held->getPosition();
    if (hud_)
        target = convertToNodeSpace(hud_->convertToWorldSpace({32.f, 30.f}));
    held->runAction(eng::Sequence::create(eng::MoveTo::create(0.25f, target),
                                          eng::ScaleTo::create(0.05f, 2.f), eng::ScaleTo::create(0.05f, 1.f),
                                          eng::RemoveSelf::create()));
    if (hud_)
        hud_->addExp();
    else
        PetData::load()->addExp();
    if (bricks_.empty()) {
        nimbo::onEvent("Pet_kitchen_5bricks_get");
        if (pet_ && !busy_)
            pet_->hideTips();
    }
    // Asked after the experience is added, since this brick may be the one that completes the
    // level.
    if (PetData::load()->isLeaving()) {
        // The level is complete: the bus station takes over and the bricks still lying stay where they are.
        for (int i = 0; i < kBricks; ++i)
            unschedule("brick" + std::to_string(i));
        BusStation::show();
        // Set directly, without dismiss, so the kitchen stays for half a second instead of fading.
        // A later dismiss then returns at once and the callback does not run twice.
        dismissed_ = true;
        AdManager::getInstance().removeListener(this);
        runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::RemoveSelf::create()));
        if (closed_) {
            auto callback = std::move(closed_);
            callback();
        }
        return;
    }
    // The counterpart of afterFeed: whichever comes last, the end of the meal or the last brick,
    // brings the button.
    if (bricks_.empty() && !busy_)
        showGameButton();
}

// --- Leaving -----------------------------------------------------------------------------------------------

void FeedScene::showGameButton() {
    if (!playButton_ || dismissed_)
        return;
    showDogTips(kTrainingText, 10.f);
    playButton_->setVisible(true);
    playButton_->setOpacity(0);
    playButton_->runAction(eng::FadeIn::create(0.3f));
    pointAt(playButton_);
}

void FeedScene::playGame() {
    nimbo::onEvent("Feed_game_click");
    const PetHomeHooks& hooks = getPetHomeHooks();
    // Read before dismiss, whose callback may change what is on screen. With a puzzle there,
    // closing the kitchen is enough.
    const bool puzzle = hooks.puzzleOnScreen && hooks.puzzleOnScreen();
    dismiss();
    if (!puzzle)
        FirstTabContent::openLevels();
}

void FeedScene::dismiss() {
    if (dismissed_)
        return;
    // Raised first, so a callback that calls dismiss again does nothing.
    dismissed_ = true;
    AdManager::getInstance().removeListener(this);
    fadeAway();
    if (closed_) {
        auto callback = std::move(closed_);
        callback();
    }
}

void FeedScene::onEnter() {
    PetOverlay::onEnter();
    if (!dismissed_) {
        // Removing first keeps a single registration however often the node enters a scene.
        AdManager::getInstance().removeListener(this);
        AdManager::getInstance().addListener(this);
    }
}

void FeedScene::onExit() {
    AdManager::getInstance().removeListener(this);
    PetOverlay::onExit();
}

} // namespace game
