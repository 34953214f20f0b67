/*
 * Makes a mask tile whose picture is an inner sprite, so that a press can move the picture while
 * the button itself stays in place.
 */
#include "game/editor/MaskBtton.h"

#include "engine/scene/IntervalActions.h"

#include <cstdio>

namespace game {

MaskBtton* MaskBtton::create(uint8_t mask) {
    auto* button = new MaskBtton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    button->setTouchEnabled(true);
    button->mask_ = mask;
    button->setTag(mask);
    button->setContentSize({kSize, kSize});
    char name[32];
    std::snprintf(name, sizeof name, "mask/m_%d.png", int(mask));
    button->inner_ = eng::Sprite::createWithSpriteFrameName(name);
    // An empty sprite stands in for a missing tile, because onPressStateChanged uses inner_
    // without a check.
    if (!button->inner_)
        button->inner_ = eng::Sprite::create();
    button->inner_->setPosition(kSize / 2, kSize / 2);
    button->addChild(button->inner_.get());
    return button;
}

void MaskBtton::onPressStateChanged(bool highlighted) {
    inner_->stopAllActions();
    // The targets are absolute, y = 35 pressed and 40 released, so interrupted moves never add up
    // to a drift.
    inner_->runAction(eng::MoveTo::create(kPressSeconds, eng::Vec2(kSize / 2, highlighted ? kSize / 2 - 5 : kSize / 2)));
}

} // namespace game
