/*
 * Draws the dog's badge from PetData and turns a press into the screen that fits the dog's state.
 * Everything shown is rebuilt by refresh(), which reads PetData anew and picks the travelling or
 * the level form, so the brick calls, the listener callbacks and onEnter() all end there. The
 * travelling form also runs a one-second timer whose tick() ends the countdown and offers the
 * return dialog. Listeners are held between onEnter() and onExit().
 */
#include "game/pethome/PetHud.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/base/TextFormat.h"
#include "game/bridge/Nimbo.h"
#include "game/pet/PetData.h"
#include "game/pethome/BusStation.h"
#include "game/pethome/FeedScene.h"
#include "game/pethome/PetBackDialog.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/ui/Fonts.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

constexpr uint32_t kTextColor = 0xFF4A5A78;

} // namespace

bool PetHud::canShowPetBack() {
    // A missing hook counts as permission, so the badge also works where no wiring was installed.
    return !getPetHomeHooks().canShowPetBack || getPetHomeHooks().canShowPetBack();
}

eng::Node* createPetHud() {
    return PetHud::create();
}

PetHud* PetHud::create() {
    auto* hud = new PetHud();
    if (!hud->init()) {
        hud->release();
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

PetHud::~PetHud() {
    PetData::load()->removeListener(this);
    PetData::load()->removeExpListener(this);
}

float PetHud::fillWidth(int progress) {
    // The result stays within 34 to 170: 0 gives 34, 50 gives 68 + 34 = 102, and 100 gives 136 +
    // 34 = 170, which is kBarWidth. Clamping keeps the fill inside its track for progress outside
    // 0-100.
    return float(std::clamp(progress, 0, 100)) * 1.36f + 34.f;
}

bool PetHud::init() {
    if (!Widget::init())
        return false;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setTouchEnabled(true);
    if (auto* bg = eng::Sprite::createWithSpriteFrameName("pet/hud_bg.png")) {
        bg->setPosition(kWidth / 2, kHeight / 2);
        addChild(bg);
    }
    auto* track = eng::Scale9Sprite::createWithSpriteFrameName("pet/exp_bg.png", eng::Rect(11, 11, 2, 2));
    fill_ = eng::Scale9Sprite::createWithSpriteFrameName("pet/exp_bar.png", eng::Rect(11, 11, 2, 2));
    // Without its art the badge keeps its size and its text (the frame cache logs the miss).
    if (track) {
        track->setAnchorPoint({0.f, 0.5f});
        track->setContentSize({kBarWidth, kBarHeight});
        track->setPosition(kBarX, 20.f);
        addChild(track, 1);
    }
    if (fill_) {
        fill_->setAnchorPoint({0.f, 0.5f});
        fill_->setPosition(kBarX, 20.f);
        addChild(fill_, 2);
    }
    if (auto* brick = eng::Sprite::createWithSpriteFrameName("pet/exp_brick.png")) {
        brick->setScale(1.5f);
        brick->setPosition(32.f, 30.f);
        addChild(brick, 3);
    }
    text_ = eng::Label::createWithTTF("", defaultBoldFontName(), 22.f);
    text_->setTextColor(eng::Color4B::fromArgb(kTextColor));
    text_->setPosition(kBarX + kBarWidth / 2 + 14.f, 46.f);
    addChild(text_, 3);
    addClickEventListener([this](eng::Widget*) { onClick(); });
    refresh();
    return true;
}

void PetHud::setProgress(int progress) {
    if (fill_)
        fill_->setContentSize({fillWidth(progress), kBarHeight});
}

void PetHud::refresh() {
    PetData* pet = PetData::load();
    const bool away = pet->getLeaveTime() > 0; // on a trip, or back from it with the gift not opened yet
    travelling_ = away;
    // The text and bar are set here at once because the first tick comes a second later. The check
    // keeps repeated refreshes from scheduling the timer again.
    if (away) {
        if (!isScheduled("timer"))
            schedule([this](float) { tick(); }, 1.f, "timer");
        text_->setString(formatLeftTime(pet->getBackTime()));
        setProgress(pet->getBackProgress());
        return;
    }
    unschedule("timer");
    char text[48];
    std::snprintf(text, sizeof text, "LV%d: %d%%", pet->getLevel(), pet->getUpgradeProgress());
    text_->setString(text);
    setProgress(pet->getUpgradeProgress());
}

void PetHud::tick() {
    PetData* pet = PetData::load();
    const int left = pet->getBackTime();
    text_->setString(formatLeftTime(left));
    setProgress(pet->getBackProgress());
    if (left >= 1)
        return;
    // The timer stops even when the dialog may not open yet. The badge then stays visible, and a
    // press opens the dialog through onClick(); a refresh() with the leave time still set also
    // restarts the timer, so tick() asks again.
    unschedule("timer");
    if (canShowPetBack()) {
        PetBackDialog::showDelayed(0.f, nullptr);
        // Only onLeave() makes the badge visible again here, when the dog sets out on its next
        // trip.
        setVisible(false);
    }
}

void PetHud::addExp() {
    PetData::load()->addExp();
    refresh();
}

void PetHud::boostTime() {
    PetData::load()->boostTime(PetData::kBrickBoostSeconds);
    refresh();
}

void PetHud::onLeave() {
    refresh();
    setVisible(true);
}

bool PetHud::isInKitchen() const {
    return dynamic_cast<FeedScene*>(getParent()) != nullptr;
}

void PetHud::onClick() {
    Sounds::playEffect(Sounds::kClick);
    PetData* pet = PetData::load();
    // The finished trip is tested first, so that its gift dialog takes precedence over the kitchen
    // and the bus stop.
    if (pet->isBack()) {
        PetBackDialog::showDelayed(0.f, nullptr);
        return;
    }
    if (pet->isHome()) {
        if (isInKitchen())
            return;
        // Whatever paused the puzzle must be undone exactly once: by the kitchen when it closes,
        // or right here when the kitchen could not be shown.
        std::function<void()> resume;
        if (getPetHomeHooks().pausePuzzle)
            resume = getPetHomeHooks().pausePuzzle();
        if (FeedScene* kitchen = FeedScene::show())
            kitchen->setCloseCallback(std::move(resume));
        else if (resume)
            resume();
        return;
    }
    BusStation::show();
    nimbo::onEvent("Trip_time_click");
}

void PetHud::onEnter() {
    Widget::onEnter();
    PetData* pet = PetData::load();
    // Removing before adding keeps the badge from being registered twice. The refresh below
    // catches up with changes missed while it was off screen.
    pet->removeListener(this);
    pet->addListener(this);
    pet->removeExpListener(this);
    pet->addExpListener(this);
    refresh();
}

void PetHud::onExit() {
    PetData::load()->removeListener(this);
    PetData::load()->removeExpListener(this);
    Widget::onExit();
}

void PetHud::onPressStateChanged(bool highlighted) {
    setOpacity(highlighted ? 153 : 255);
}

} // namespace game
