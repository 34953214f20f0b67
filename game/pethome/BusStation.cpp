/*
 * Runs the bus stop overlay from the dog's goodbye to its return. A dog that is leaving steps
 * through the messages with next(), and showBus() then starts the trip and hands over to
 * createOutFlag(); for any other dog init() goes there directly. The flag brings the boost button,
 * and that brings the back button. boostSpeed() pays by one of three ways, each of which ends in
 * showBoostAnimation(), the video only once its reward arrives. The flags dismissed_, boosting_,
 * backShown_ and pendingVideo_ keep late callbacks and repeated presses from acting twice.
 */
#include "game/pethome/BusStation.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "game/base/ScreenHooks.h"
#include "game/base/Settings.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/pet/PetData.h"
#include "game/pethome/Pet.h"
#include "game/pethome/PetBackDialog.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/pethome/PetOutFlag.h"
#include "game/ui/Align.h"
#include "game/ui/FirstUseTips.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"
#include "game/ui/Screen.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr int kFirstMessage = 39; // 39-42: the goodbye
// Messages 0 to 3 use strings 39 to 42. A message_ equal to this count means the bus has been
// called.
constexpr int kMessageCount = 4;
constexpr int kFlagTipsText = 18;
constexpr int kBoostTipsText = 19;
constexpr int kBoostText = 43;
constexpr int kVideoNotFinishedText = 612;
constexpr float kPetScale = 8.f;

// Returns a reference to the pointer, so callers can both read and set it. The pointer does not
// own the station; onEnter sets it, and onExit, dismiss and the destructor clear it.
BusStation*& showing() {
    static BusStation* station = nullptr;
    return station;
}

} // namespace

BusStation* BusStation::getShowing() {
    return showing();
}

BusStation* BusStation::create() {
    auto* station = new BusStation();
    // On failure the only reference is released here. On success autorelease hands the station
    // over, so the caller has to add it to a parent to keep it.
    if (!station->init()) {
        station->release();
        return nullptr;
    }
    station->autorelease();
    return station;
}

BusStation* BusStation::show() {
    PetData* pet = PetData::load();
    // Null is a normal result of show(): it also means that no trip was needed and no overlay was
    // built.
    if (!pet->needTripToLevelUp()) {
        // No trip below level 4: the dog is back at once.
        if (pet->isLeaving())
            pet->leave();
        if (pet->getLeaveTime() > 0 && pet->isBack())
            PetBackDialog::showDelayed(0.f, nullptr);
        return nullptr;
    }
    eng::Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    BusStation* station = create();
    if (station)
        scene->addChild(station, kZOrder);
    return station;
}

void showBusStation() {
    BusStation::show();
}

BusStation::~BusStation() {
    // Another station may have taken the slot since, so it is cleared only if it still points
    // here.
    if (showing() == this)
        showing() = nullptr;
    PetData::load()->removeListener(this);
    AdManager::getInstance().removeListener(this);
}

bool BusStation::init() {
    if (!initOverlay("res/bus_station.png"))
        return false;
    // Only a dog about to leave gets the goodbye. One already on its trip goes straight to the
    // flag.
    if (PetData::load()->isLeaving())
        createLeaving();
    else
        createOutFlag();
    return true;
}

// --- Departure ---------------------------------------------------------------------------------------------

void BusStation::createLeaving() {
    pet_ = Pet::create();
    if (pet_) {
        pet_->setTouchable(false);
        pet_->setScale(kPetScale);
        pet_->startAnimation(kPetBagOn);
        pet_->setPosition(getCenter() + eng::Vec2(-40, -160));
        addChild(pet_, 10);
    }
    nextButton_ = KPQButton::create("bus/btn_next.png");
    nextButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        next();
    });
    addChild(nextButton_, 20);
    Align(nextButton_).centerX(250).bottomMargin(380 + getSafeBottom());
    // next() counts up before it shows anything, so starting from -1 makes the call below show
    // message 0.
    message_ = -1;
    next();
}

void BusStation::next() {
    // Once the last message has been passed, message_ stays at kMessageCount, so a further call
    // cannot send a second bus.
    if (dismissed_ || message_ >= kMessageCount)
        return;
    ++message_;
    if (message_ >= kMessageCount) {
        nextButton_->setVisible(false);
        showBus();
        return;
    }
    if (pet_)
        pet_->showTips(L_STR(kFirstMessage + message_), 0.f);
    // Drops a fade still running from the previous message, whose callback could otherwise enable
    // the button too early.
    nextButton_->stopAllActions();
    nextButton_->setVisible(true);
    // The button stays disabled for 0.7 seconds, 0.5 of delay and 0.2 of fade, so quick taps
    // cannot skip a message before it is seen.
    nextButton_->setEnabled(false);
    nextButton_->setOpacity(0);
    nextButton_->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeIn::create(0.2f),
                                                 eng::CallFunc::create([this] { nextButton_->setEnabled(true); })));
}

void BusStation::showBus() {
    if (pet_)
        pet_->hideTips();
    // The trip starts before the animation, so it counts even if the overlay is closed while the
    // bus is moving or the bus picture is missing.
    PetData::load()->leave();
    auto* bus = eng::Sprite::createWithSpriteFrameName("bus.png");
    const float width = getScreenSize().width;
    // Without a bus picture the animation is skipped: the dog vanishes and the flag appears at
    // once.
    if (!bus) {
        if (pet_)
            pet_->removeFromParent();
        pet_ = nullptr;
        createOutFlag();
        return;
    }
    // The bus halts at the screen centre, 160 below the middle, the same height as the dog.
    const eng::Vec2 stop = getCenter() + eng::Vec2(0, -160);
    bus->setPosition(stop.x - width * 0.75f, stop.y);
    addChild(bus, 15);
    // With a width of 1000 the bus starts 750 left of the stop, covers that in 0.3 seconds, waits
    // 2 seconds and drives 1000 to the right in 0.5. The dog is removed on arrival, while the bus
    // (z 15) stands over it (z 10), so it seems to get on. RemoveSelf comes last because it takes
    // away the node that runs the sequence.
    bus->runAction(eng::Sequence::create(
        eng::EaseOut::create(eng::MoveBy::create(0.3f, {width * 0.75f, 0.f}), 2.f), eng::CallFunc::create([this] {
            Sounds::playEffect(Sounds::kBus);
            if (pet_)
                pet_->removeFromParent();
            pet_ = nullptr;
        }),
        eng::DelayTime::create(2.f), eng::EaseIn::create(eng::MoveBy::create(0.5f, {width, 0.f}), 2.f),
        eng::CallFunc::create([this] { createOutFlag(); }), eng::RemoveSelf::create()));
}

// --- The trip ----------------------------------------------------------------------------------------------

void BusStation::createOutFlag() {
    // Allows one flag per station and builds nothing on a station that is already closing, since
    // the bus sequence can end after dismiss().
    if (flag_ || dismissed_)
        return;
    flag_ = PetOutFlag::create();
    // The boost button is still needed without a flag, because it also brings the back button.
    if (!flag_) {
        createBoostBtn();
        return;
    }
    flag_->setPosition(getCenter() + eng::Vec2(0, 110));
    flag_->setTimeUpCallback([this] {
        // backShown_ is shared with the end of a boost, so whichever notices the return first
        // opens the dialog and the other stays quiet.
        if (backShown_)
            return;
        backShown_ = true;
        PetBackDialog::showDelayed(0.f, nullptr);
    });
    addChild(flag_, 10);
    // Until the setting is stored, the flag is explained first and the button is built from the
    // tips' callback. If showTips returns false, the button is built directly so the player is not
    // left without it.
    if (!Settings::getBool(Settings::kFastPassWizard, false)) {
        if (!FirstUseTips::showTips({flag_}, {kFlagTipsText}, [this] { createBoostBtn(); }))
            createBoostBtn();
    } else {
        createBoostBtn();
    }
}

void BusStation::createBoostBtn() {
    if (boostButton_ || dismissed_)
        return;
    boostButton_ = KPQButton::create("bus/ic_fastpass.png");
    boostButton_->setBackground("bus/btn_fastpass.png", eng::Rect(36, 36, 8, 8));
    boostButton_->setContentSize({588.f, 220.f});
    boostButton_->setTextAlign(KPQButton::kHorizontal);
    boostButton_->setText(L_STR(kBoostText), 32.f, eng::Color4B::fromArgb(0xFFFFFFFF));
    boostButton_->enableBold();
    boostButton_->setTextMargin(10.f);
    boostButton_->setIconOffset({0.f, 30.f});
    boostButton_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        boostSpeed();
    });
    boostButton_->setPosition(getCenter() + eng::Vec2(0, -346));
    addChild(boostButton_, 20);
    // The layout has to run before the label is moved, since the shift is added to the position it
    // gives. The label goes up by 30 like the icon, which leaves room for the cost badge below.
    boostButton_->forceLayout();
    if (eng::Label* label = boostButton_->getLabel())
        label->setPositionY(label->getPositionY() + 30.f);
    if (auto* badge = eng::Sprite::createWithSpriteFrameName("bus/cost_bg.png")) {
        badge->setPosition(588.f / 2, 58.f);
        boostButton_->addChild(badge, 5);
        costIcon_ = eng::Sprite::create();
        badge->addChild(costIcon_);
        costLabel_ = eng::Label::createWithTTF("", defaultBoldFontName(), 28.f);
        costLabel_->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
        badge->addChild(costLabel_);
    }
    updateCost();
    if (!Settings::getBool(Settings::kFastPassWizard, false)) {
        // Stored only here, after createOutFlag has read it, so the first visit shows both the
        // flag's tips and the button's.
        Settings::set(Settings::kFastPassWizard, true);
        FirstUseTips::showTips({boostButton_}, {kBoostTipsText});
    }
    // Added last, so on a first visit the way back appears only after the flag's tips are done.
    addBackButton();
}

void BusStation::addBackButton() {
    backButton_ = PetOverlay::addBackButton([this] { dismiss(); });
}

void BusStation::updateCost() {
    // The label and the icon are created together inside the badge, so this one check covers both
    // when the badge picture is missing.
    if (!costLabel_)
        return;
    eng::Node* badge = costLabel_->getParent();
    const eng::Size size = badge->getContentSize();
    const CoinManager& coins = CoinManager::shared();
    costIcon_->setVisible(true);
    // The cases follow the order in which boostSpeed() pays: a pass, then coins, then a video.
    // Change both together, or the badge will announce a different price from the one taken.
    if (coins.getFastPass() > 0) {
        costIcon_->setVisible(false);
        costLabel_->setString("x" + std::to_string(coins.getFastPass()));
        costLabel_->setPosition(size.width / 2, size.height / 2);
    } else if (coins.getCoins() >= kPrice) {
        costIcon_->setSpriteFrame("bus/ic_coin.png");
        costIcon_->setPosition(size.width / 2 - 26.f, size.height / 2);
        costLabel_->setString(std::to_string(kPrice));
        costLabel_->setPosition(size.width / 2 + 20.f, size.height / 2);
    } else {
        costIcon_->setSpriteFrame("bus/ic_ad.png");
        costIcon_->setPosition(size.width / 2, size.height / 2);
        costLabel_->setString("");
    }
}

void BusStation::boostSpeed() {
    PetData* pet = PetData::load();
    // Everything that rules out a boost is checked before anything is paid: a closing station, a
    // running animation, an unanswered video, and a dog that is not away or already back.
    if (dismissed_ || boosting_ || pendingVideo_ >= 0 || backShown_ || pet->getLeaveTime() <= 0 || pet->isBack())
        return;
    CoinManager& coins = CoinManager::shared();
    if (coins.useFastPass()) {
        pet->boostBack();
        nimbo::onEvent("Trip_time_boost_fastpass");
        showBoostAnimation();
    } else if (coins.buyFastPass()) {
        pet->boostBack();
        nimbo::onEvent("Trip_time_boost_coins");
        showBoostAnimation();
    } else {
        nimbo::onEvent("Trip_time_boost_video");
        // Set before show(), so an answer that arrives during that call already finds its unit.
        pendingVideo_ = kAdBoostPetBack;
        AdManager::getInstance().show(kAdBoostPetBack);
    }
}

void BusStation::onRewardReceived(int unit) {
    // The video's own reward (the half hour) was granted by the ad manager.
    if (unit != pendingVideo_ || dismissed_)
        return;
    pendingVideo_ = -1;
    showBoostAnimation();
}

void BusStation::onRewardMissed(int unit, bool failed) {
    if (unit != pendingVideo_)
        return;
    // Cleared for a failed video as well, or boostSpeed() would ignore every later press. The
    // toast is only for a video that was not watched to the end.
    pendingVideo_ = -1;
    if (!failed && !dismissed_)
        ScreenHooks::toast(L_STR(kVideoNotFinishedText));
}

void BusStation::showBoostAnimation() {
    boosting_ = true;
    Sounds::playEffect(Sounds::kWin);
    // Holds the count-down until the animation has played; finish() resumes it and refreshes the
    // flag to show the shortened time.
    if (flag_)
        flag_->setPaused(true);
    // A pass or coins may just have been spent, so the badge is brought up to date at once.
    updateCost();
    if (auto* toast = eng::Sprite::createWithSpriteFrameName("bus/toast_time.png")) {
        toast->setCascadeOpacityEnabled(true);
        auto* text = eng::Label::createWithTTF("- 30mins", defaultBoldFontName(), 30.f);
        text->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
        text->setPosition(toast->getContentSize().width / 2 + 18.f, toast->getContentSize().height / 2);
        toast->addChild(text);
        toast->setPosition(getCenter() + eng::Vec2(0, 320));
        toast->setOpacity(0);
        addChild(toast, 40);
        // The steps add up to 0.8 + 0.2 + 1.0 + 0.4 = 2.4 seconds, the length of
        // kBoostAnimationSeconds.
        toast->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.8f), eng::FadeIn::create(0.2f), eng::DelayTime::create(1.f),
            eng::Spawn::create(eng::MoveBy::create(0.4f, {0.f, 80.f}), eng::FadeOut::create(0.4f)),
            eng::RemoveSelf::create()));
    }
    // Common ending for the animation with and without a flag. It reopens the button for the next
    // boost and checks whether this one brought the dog home.
    auto finish = [this] {
        boosting_ = false;
        PetData* pet = PetData::load();
        if (pet->isBack() && !backShown_) {
            // Back: nothing counts down any more; the return dialog comes once.
            backShown_ = true;
            if (flag_)
                flag_->unschedule("timer");
            // The delay runs on the station itself, so dismiss() can cancel it and open the dialog
            // straight away.
            scheduleOnce([](float) { PetBackDialog::showDelayed(0.f, nullptr); }, kBackDialogDelay, "back");
        }
        if (flag_) {
            flag_->setPaused(false);
            flag_->refresh();
        }
        updateCost();
        nimbo::onEvent("Trip_time_boost_success");
    };
    if (flag_) {
        // The delay and the swings take 1.0 + 0.1 + 0.2 + 0.2 + 0.15 + 0.1 = 1.75 seconds. The
        // last delay fills the remaining 0.65, so finish() runs at 2.4; adjust the 1.75 when a
        // swing changes.
        flag_->runAction(eng::Sequence::create(
            eng::DelayTime::create(1.f), eng::RotateTo::create(0.1f, 8.f), eng::RotateTo::create(0.2f, -8.f),
            eng::RotateTo::create(0.2f, 6.f), eng::RotateTo::create(0.15f, -4.f), eng::RotateTo::create(0.1f, 0.f),
            eng::DelayTime::create(kBoostAnimationSeconds - 1.75f), eng::CallFunc::create(finish)));
    } else {
        scheduleOnce([finish](float) { finish(); }, kBoostAnimationSeconds, "boosted");
    }
}

// --- Closing -----------------------------------------------------------------------------------------------

void BusStation::onPetStateChanged() {
    if (PetData::load()->getState() == PetData::kGift)
        dismiss();
}

void BusStation::dismiss() {
    if (dismissed_)
        return;
    // Set first, so a repeated call returns early and callbacks that still arrive during the fade
    // find the station closed.
    dismissed_ = true;
    setTouchEnabled(false);
    PetData::load()->removeListener(this);
    AdManager::getInstance().removeListener(this);
    // This also drops a waiting "back" dialog, which is why the check below opens it now.
    unscheduleAllCallbacks();
    if (showing() == this)
        showing() = nullptr;
    // A return dialog still waiting for its moment comes now.
    PetData* pet = PetData::load();
    // In the gift state no return dialog is opened, as the dog's return has already gone past that
    // point.
    if (backShown_ && pet->getLeaveTime() > 0 && pet->isBack() && pet->getState() != PetData::kGift)
        PetBackDialog::showDelayed(0.f, nullptr);
    fadeAway();
}

void BusStation::onEnter() {
    PetOverlay::onEnter();
    // A station that is fading away must not register again or take the showing slot.
    if (dismissed_)
        return;
    showing() = this;
    // Removing before adding keeps a single registration when the node enters a scene more than
    // once.
    PetData::load()->removeListener(this);
    PetData::load()->addListener(this);
    AdManager::getInstance().removeListener(this);
    AdManager::getInstance().addListener(this);
}

void BusStation::onExit() {
    // As in the destructor, a newer station's entry is left alone.
    if (showing() == this)
        showing() = nullptr;
    PetData::load()->removeListener(this);
    AdManager::getInstance().removeListener(this);
    PetOverlay::onExit();
}

} // namespace game
