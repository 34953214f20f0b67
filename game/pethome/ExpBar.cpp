/*
 * Shows the dog's upgrade progress as a stretched fill over a track. It listens to PetData only
 * while on screen, and each notice leads to refresh(), which reads the progress afresh and resizes
 * the fill.
 */
#include "game/pethome/ExpBar.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "game/pet/PetData.h"

#include <algorithm>

namespace game {

ExpBar* ExpBar::create() {
    auto* bar = new ExpBar();
    if (!bar->init()) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

ExpBar::~ExpBar() {
    PetData::load()->removeExpListener(this);
}

bool ExpBar::init() {
    if (!Node::init())
        return false;
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.f, 0.5f});
    auto* track = eng::Scale9Sprite::createWithSpriteFrameName("pet/exp_bg.png", eng::Rect(11, 11, 2, 2));
    fill_ = eng::Scale9Sprite::createWithSpriteFrameName("pet/exp_bar.png", eng::Rect(11, 11, 2, 2));
    // Track and fill are required, and create() returns null without them. The brick further down
    // is decoration and may be missing.
    if (!track || !fill_)
        return false;
    track->setContentSize({kWidth, kHeight});
    track->setPosition(kWidth / 2, kHeight / 2);
    addChild(track);
    // Anchored at its left edge, so a change of width moves only the right end.
    fill_->setAnchorPoint({0.f, 0.5f});
    fill_->setPosition(0, kHeight / 2);
    addChild(fill_, 1);
    if (auto* brick = eng::Sprite::createWithSpriteFrameName("pet/exp_brick.png")) {
        brick->setPosition(2, kHeight / 2);
        addChild(brick, 2);
    }
    refresh();
    return true;
}

float ExpBar::fillWidth(int progress) {
    // Never narrower than its two round caps.
    return std::max(kHeight, kWidth * float(std::clamp(progress, 0, 100)) / 100.f);
}

void ExpBar::refresh() {
    const int progress = PetData::load()->getUpgradeProgress();
    // The minimum width would show 24 units of fill even at 0, so an empty bar is hidden instead.
    fill_->setVisible(progress > 0);
    fill_->setContentSize({fillWidth(progress), kHeight});
}

void ExpBar::onEnter() {
    Node::onEnter();
    // Removing first avoids a double registration on re-entry. The refresh afterwards picks up
    // changes missed while the bar was off screen.
    PetData::load()->removeExpListener(this);
    PetData::load()->addExpListener(this);
    refresh();
}

void ExpBar::onExit() {
    PetData::load()->removeExpListener(this);
    Node::onExit();
}

} // namespace game
