/*
 * Offers a bobbing gift box that opens the daily calendar, for as long as CheckInManager allows
 * another claim today. create() tests that first, onEnter() tests it again, and while on screen
 * the button is a check-in listener whose onCheckInFinished() takes it out of the scene.
 */
#include "game/shop/FloatEntryButton.h"

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/EaseActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/bridge/Nimbo.h"
#include "game/economy/CheckInManager.h"
#include "game/shop/ShopEntry.h"

namespace game {

namespace {

constexpr float kLightDegreesPerSecond = 50.f;
constexpr float kFloat = 10.f;
constexpr float kFloatSeconds = 1.5f;

} // namespace

FloatEntryButton* FloatEntryButton::create() {
    if (!CheckInManager::shared().allowCheckNextDay())
        return nullptr;
    auto* button = new FloatEntryButton();
    if (!button->initEntry()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool FloatEntryButton::initEntry() {
    if (!KPQButton::init("checkin/entry_box.png"))
        return false;
    const eng::Size size = getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);
    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("checkin/entry_light.png")) {
        light->setPosition(centre);
        addChild(light, -1);
        // Each run turns 50 degrees in one second, so a full turn takes 7.2 seconds.
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, kLightDegreesPerSecond)));
    }
    if (eng::ParticleSystem* sparkles = eng::ParticleSystem::create("res/particle_entry.plist")) {
        sparkles->setPosition(centre);
        addChild(sparkles, 2);
    }
    // Up 10 and down 10 again, 1.5 seconds each way. Both moves are relative and cancel out, so
    // the box swings around wherever its owner places it and does not drift.
    runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::EaseSineInOut::create(eng::MoveBy::create(kFloatSeconds, {0.f, kFloat})),
                              eng::EaseSineInOut::create(eng::MoveBy::create(kFloatSeconds, {0.f, -kFloat})))));
    setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        showCheckIn();
        nimbo::onEvent("Daily_gift_click");
    });
    return true;
}

// Registers before testing, and the test comes last because it may remove the button from its
// parent.
void FloatEntryButton::onEnter() {
    KPQButton::onEnter();
    CheckInManager::shared().addListener(this);
    // The day's claims may have been used up while it was off screen.
    if (!CheckInManager::shared().allowCheckNextDay())
        onCheckInFinished();
}

void FloatEntryButton::onExit() {
    CheckInManager::shared().removeListener(this);
    KPQButton::onExit();
}

// Called by the manager and by onEnter(). Removal from the parent may drop the last reference, so
// it must stay the final statement, with no member touched after it. Leaving the screen also runs
// onExit(), which asks for the listener's removal a second time.
void FloatEntryButton::onCheckInFinished() {
    CheckInManager::shared().removeListener(this);
    removeFromParent();
}

} // namespace game
