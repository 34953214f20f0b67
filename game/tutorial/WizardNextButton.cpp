/*
 * Builds the button once in init() and leaves it placed on the screen; create() returns it
 * autoreleased, so a caller that keeps it has to add it to a parent or retain it. fadeInDelay()
 * may be called repeatedly, since each call restarts from transparent.
 */
#include "game/tutorial/WizardNextButton.h"

#include "engine/nodes/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/StringTable.h"
#include "game/ui/Align.h"

#include <cstdio>
#include <string>
#include <vector>

namespace game {

WizardNextButton* WizardNextButton::create() {
    auto* button = new WizardNextButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool WizardNextButton::init() {
    if (!KPQButton::init(""))
        return false;
    setBackground("wizard/next_bg.png", eng::Rect(40.f, 35.f, 12.f, 4.f));
    setText(L_STR(17), 32.f, eng::Color4B::fromArgb(0xFF30AAFF));
    enableBold();
    setContentSize({kWidth, kHeight});
    // Opacity set on the button then reaches the arrow and the hand, which fadeInDelay() relies
    // on.
    setCascadeOpacityEnabled(true);
    if (eng::Sprite* arrow = eng::Sprite::createWithSpriteFrameName("wizard/arrow.png")) {
        arrow->setPosition(kWidth - 55.f, kHeight / 2 + 3.f);
        addChild(arrow, 10);
    }
    std::vector<std::string> frames;
    for (int i = 1; i <= 4; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "pet/hand/%d.png", i);
        frames.push_back(name);
    }
    if (eng::Sprite* hand = eng::Sprite::createWithSpriteFrameName(frames.front())) {
        hand->setScale(6.f);
        hand->setPosition(kWidth / 2, 120.f);
        addChild(hand, 11);
        if (eng::Animation* animation = eng::Animation::createWithFrameNames(frames, 0.2f))
            hand->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
    setHitMargins({20.f, 20.f, 20.f, 80.f});
    // Align reads the button's box, so this follows setContentSize(). At scale 1 the centre lands
    // 30 + 332 / 2 = 196 points from the right edge and 128 + 74 / 2 = 165 above the bottom.
    Align(this).rightMargin(kRightMargin).bottomMargin(kBottomMargin);
    return true;
}

void WizardNextButton::fadeInDelay(float seconds) {
    // Ends an earlier fade, so that two never drive the opacity together; the hand's loop runs on
    // the hand itself and goes on.
    stopAllActions();
    setOpacity(0);
    runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::FadeIn::create(kFadeSeconds)));
}

} // namespace game
