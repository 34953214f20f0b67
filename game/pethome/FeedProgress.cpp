/*
 * Shows a feeding bar that fills over a given number of seconds and then removes itself. init()
 * builds the bar and starts both the per-frame update and the timed removal; update() adds up the
 * time passed and sizes the fill from it.
 */
#include "game/pethome/FeedProgress.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kInset = 4.f;
// The fill keeps a gap of kInset above and below.
constexpr float kFillHeight = FeedProgress::kHeight - 2 * kInset;

} // namespace

FeedProgress* FeedProgress::create(Type type, float seconds) {
    auto* bar = new FeedProgress();
    if (!bar->init(type, seconds)) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

const char* FeedProgress::getIconName(Type type) {
    return type == kWater ? "feed/ic_water.png" : "feed/ic_meet.png";
}

bool FeedProgress::init(Type type, float seconds) {
    if (!Node::init())
        return false;
    type_ = type;
    // The floor keeps getProgress() from dividing by zero when the duration is zero or negative.
    seconds_ = std::max(seconds, 0.01f);
    setContentSize({kWidth, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    auto* track = eng::Scale9Sprite::createWithSpriteFrameName("feed/progress_bg.png", eng::Rect(17, 17, 6, 2));
    fill_ = eng::Scale9Sprite::createWithSpriteFrameName(
        type == kWater ? "feed/progress_water.png" : "feed/progress_food.png", eng::Rect(12, 12, 2, 2));
    if (!track || !fill_)
        return false;
    track->setContentSize({kWidth, kHeight});
    track->setPosition(kWidth / 2, kHeight / 2);
    addChild(track);
    fill_->setAnchorPoint({0.f, 0.5f});
    fill_->setPosition(kInset, kHeight / 2);
    addChild(fill_, 1);
    if (auto* icon = eng::Sprite::createWithSpriteFrameName(getIconName(type))) {
        icon->setPosition(0.f, kHeight / 2);
        addChild(icon, 2);
    }
    // Puts the fill into its starting state before the first frame. No time has passed, so it is
    // hidden.
    update(0.f);
    scheduleUpdate();
    // The extra 0.1 seconds leave the full bar visible for a moment before it goes.
    runAction(eng::Sequence::create(eng::DelayTime::create(seconds_ + 0.1f), eng::RemoveSelf::create()));
    return true;
}

float FeedProgress::getProgress() const {
    // Time past the end stays at 1, so the fill cannot outgrow the track. After 0.5 of 2 seconds
    // the result is 0.25.
    return std::clamp(elapsed_ / seconds_, 0.f, 1.f);
}

void FeedProgress::update(float dt) {
    elapsed_ += dt;
    // The widest fill leaves kInset free on the left, where it is anchored, and on the right.
    const float inner = kWidth - 2 * kInset;
    // Never narrower than its round caps.
    fill_->setContentSize({std::max(kFillHeight, inner * getProgress()), kFillHeight});
    // Needed because the minimum width above would otherwise show a piece of fill at zero
    // progress.
    fill_->setVisible(getProgress() > 0.f);
}

} // namespace game
