/*
 * Counts down the dog's trip on a flag, reports its end once, and can act as a button to the bus
 * stop. A one-second timer drives refresh(), which reads the time left from PetData each time
 * instead of counting itself. The touch listener exists only while the flag is on stage: onEnter()
 * creates it and onExit() drops it.
 */
#include "game/pethome/PetOutFlag.h"

#include "engine/nodes/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/base/StringTable.h"
#include "game/base/Sounds.h"
#include "game/base/TextFormat.h"
#include "game/pet/PetData.h"
#include "game/pethome/BusStation.h"
#include "game/ui/Fonts.h"

namespace game {

namespace {

constexpr uint32_t kTextColor = 0xFF452606;

} // namespace

PetOutFlag* PetOutFlag::create() {
    auto* flag = new PetOutFlag();
    if (!flag->initFlag()) {
        flag->release();
        return nullptr;
    }
    flag->autorelease();
    return flag;
}

bool PetOutFlag::initFlag() {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName("bus/flag.png");
    if (!frame || !initWithFrame(frame))
        return false;
    setCascadeOpacityEnabled(true);
    const eng::Size size = getContentSize();
    auto* title = eng::Label::createWithTTF(L_STR(228), defaultBoldFontName(), 28.f);
    title->setTextColor(eng::Color4B::fromArgb(kTextColor));
    title->setPosition(size.width / 2 + 14.f, size.height * 0.74f);
    addChild(title);
    time_ = eng::Label::createWithTTF("", defaultBoldFontName(), 52.f);
    time_->setTextColor(eng::Color4B::fromArgb(kTextColor));
    time_->setPosition(size.width / 2 + 14.f, size.height * 0.56f);
    addChild(time_);
    // This first call fills the label before the timer exists, so it cannot report the end of the
    // trip. For a trip already over, the report comes with the first tick, which gives the owner
    // time to set the callback.
    refresh();
    schedule([this](float) { refresh(); }, 1.f, "timer");
    return true;
}

void PetOutFlag::refresh() {
    // The timer keeps running while paused, so after resuming, the label and a trip that ended
    // meanwhile are caught up on the next tick.
    if (paused_)
        return;
    const int left = PetData::load()->getBackTime();
    time_->setString(formatLeftTime(left));
    // A leave time of 0 means no trip, so a time left below 1 is not taken for an arrival. The
    // running timer doubles as the "not reported yet" mark: it is stopped before the callback, and
    // nothing here starts it again.
    if (left < 1 && PetData::load()->getLeaveTime() > 0 && isScheduled("timer")) {
        unschedule("timer");
        if (timeUp_)
            timeUp_();
    }
}

void PetOutFlag::setPaused(bool paused) {
    paused_ = paused;
}

PetOutFlag::~PetOutFlag() {
    // The listener's callbacks hold a plain pointer to the flag, so it must not outlive the flag.
    if (touchListener_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
}

void PetOutFlag::onEnter() {
    Sprite::onEnter();
    if (touchListener_)
        return;
    touchListener_ = eng::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        // Both conditions are read at touch time, so setTouchable() works before or after
        // entering. Returning false lets the touch go on to what lies beneath.
        if (!touchable_ || !isVisible())
            return false;
        // In the flag's own coordinates the test is a plain rectangle from 0 to the content size,
        // whatever the position or scale of the flag and its parents.
        const eng::Vec2 local = convertToNodeSpace(touch->getLocation());
        const eng::Size size = getContentSize();
        return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
    };
    touchListener_->onTouchEnded = [this](eng::Touch*, eng::Event*) {
        Sounds::playEffect(Sounds::kClick);
        BusStation::show();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(),
                                                                                              this);
}

void PetOutFlag::onExit() {
    if (touchListener_) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_.get());
        touchListener_ = nullptr;
    }
    Sprite::onExit();
}

} // namespace game
