/*
 * Animates node properties over time. startWithTarget records the state the node has when the
 * action begins, not when it was created, and update computes the value for a given progress from
 * that record instead of adding small steps, so rounding does not build up. MoveBy and JumpBy also
 * carry along movement made by others between updates. Several actions treat progress 1 apart to
 * land exactly on their end value.
 */
#include "engine/scene/IntervalActions.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

uint8_t lerpByte(uint8_t from, uint8_t to, float progress) {
    if (progress == 1.f)
        return to;
    // Progress may overshoot when a curve leaves 0..1. From 0 to 200 at 1.5 the value is 300,
    // clamped to 255; a bare cast to a byte would wrap it to 44.
    float value = float(from) + (float(to) - float(from)) * progress;
    return uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

} // namespace

// --- Move -----------------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* action = new MoveBy(duration, delta);
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start equal, so the first update sees no movement by others.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float progress) {
    if (!target_)
        return;
    Vec2 current = target_->getPosition();
    // Whatever moved the node since the last update shifts the start. With a delta of 100 from 0,
    // half way sets 50; if something else pushes the node to 60, the start becomes 10 and the move
    // ends at 110. Two such moves can thus run together.
    start_ += current - previous_;
    Vec2 position = progress == 1.f ? start_ + delta_ : start_ + delta_ * progress;
    target_->setPosition(position);
    previous_ = position;
}

MoveTo* MoveTo::create(float duration, Vec2 position) {
    auto* action = new MoveTo(duration, position);
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float progress) {
    // Computed from the recorded start alone, so unlike MoveBy this overwrites movement made by
    // others.
    if (target_)
        target_->setPosition(lerpTo(start_.x, end_.x, progress), lerpTo(start_.y, end_.y, progress));
}

// --- Scale ----------------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float progress) {
    if (target_)
        target_->setScale(lerpTo(startX_, endX_, progress), lerpTo(startY_, endY_, progress));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy(duration, factorX, factorY);
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    // Must come first, as it records the start scales used below. A scale of 2 with factor 1.5
    // ends at 3, and running the action again multiplies again.
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

// --- Rotate ---------------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* action = new RotateTo(duration, degrees);
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The turn still to make, folded into -180..180; the start is the current angle seen from the end.
    float turn = std::fmod(end_ - target->getRotation(), 360.f);
    // fmod leaves a value between -360 and 360, so one correction is enough. From 350 to 10 the
    // turn is -340, which becomes 20; exactly 180 either way keeps its sign.
    if (turn > 180.f)
        turn -= 360.f;
    else if (turn < -180.f)
        turn += 360.f;
    // In that example the start is -10 rather than 350: the same direction, but reaching 10 the
    // short way.
    start_ = end_ - turn;
}

void RotateTo::update(float progress) {
    if (target_)
        target_->setRotation(lerpTo(start_, end_, progress));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* action = new RotateBy(duration, degrees);
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float progress) {
    // The delta is not folded, so 720 makes two full turns.
    if (target_)
        target_->setRotation(progress == 1.f ? start_ + delta_ : start_ + delta_ * progress);
}

// --- Fade -----------------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo(duration, opacity);
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float progress) {
    if (target_)
        target_->setOpacity(lerpByte(start_, end_, progress));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = new FadeIn(duration);
    action->autorelease();
    return action;
}

FadeOut* FadeOut::create(float duration) {
    auto* action = new FadeOut(duration);
    action->autorelease();
    return action;
}

// --- Tint -----------------------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, Color3B color) {
    auto* action = new TintTo(duration, color);
    action->autorelease();
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}

void TintTo::update(float progress) {
    if (target_)
        target_->setColor({lerpByte(start_.r, end_.r, progress), lerpByte(start_.g, end_.g, progress),
                           lerpByte(start_.b, end_.b, progress)});
}

TintBy* TintBy::create(float duration, int16_t deltaR, int16_t deltaG, int16_t deltaB) {
    auto* action = new TintBy(duration, deltaR, deltaG, deltaB);
    action->autorelease();
    return action;
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Color3B color = target->getColor();
    start_[0] = color.r, start_[1] = color.g, start_[2] = color.b;
}

void TintBy::update(float progress) {
    if (!target_)
        return;
    uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        // The clamp limits what is shown, not the sum. From 200 with a delta of 100, progress 0.8
        // gives 280 and shows 255, so a later tint by -100 ends at 155, not 200.
        float value =
            progress == 1.f ? float(start_[i] + delta_[i]) : float(start_[i]) + float(delta_[i]) * progress;
        channel[i] = uint8_t(std::clamp(std::lround(value), 0l, 255l));
    }
    target_->setColor({channel[0], channel[1], channel[2]});
}

// --- Jump -----------------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, unsigned jumps) {
    auto* action = new JumpBy(duration, delta, height, jumps);
    action->autorelease();
    return action;
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float progress) {
    if (!target_)
        return;
    // previous_ includes the height of the hop, so the difference is only what others moved.
    start_ += target_->getPosition() - previous_;
    Vec2 position = start_ + delta_;
    if (progress != 1.f) {
        // The fraction of the current jump, which feeds a parabola peaking at height_ when it is
        // 0.5. With 2 jumps of height 40, progress 0.125 gives 0.25 and a height of 30; 0.25 gives
        // the full 40. With 0 jumps the path is straight.
        float hop = std::fmod(progress * float(jumps_), 1.f);
        position = start_ + delta_ * progress + Vec2(0.f, height_ * 4.f * hop * (1.f - hop));
    }
    target_->setPosition(position);
    previous_ = position;
}

JumpTo* JumpTo::create(float duration, Vec2 position, float height, unsigned jumps) {
    auto* action = new JumpTo(duration, position, height, jumps);
    action->autorelease();
    return action;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs the start recorded by the call above, and is worked out anew at each start.
    delta_ = end_ - start_;
}

void JumpTo::update(float progress) {
    if (progress != 1.f) {
        JumpBy::update(progress);
        return;
    }
    // Sets the end itself, because movement by others may have shifted start_ + delta_ away from
    // it.
    if (target_)
        target_->setPosition(end_);
}

// --- Blink ----------------------------------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned blinks) {
    auto* action = new Blink(duration, blinks);
    action->autorelease();
    return action;
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    wasVisible_ = target->isVisible();
}

void Blink::stop() {
    // An action stopped in a hidden phase must not leave the node hidden. This comes before the
    // base stop, while target_ is still at hand.
    if (target_)
        target_->setVisible(wasVisible_);
    ActionInterval::stop();
}

void Blink::update(float progress) {
    // Zero blinks would divide by zero below.
    if (!target_ || blinks_ == 0)
        return;
    // At the end the remainder is about 0, which would read as hidden; the visibility from the
    // start is restored instead.
    if (progress == 1.f) {
        target_->setVisible(wasVisible_);
        return;
    }
    // With 2 blinks a slice is 0.5: progress 0.1 is hidden, 0.3 shown and 0.6 hidden again.
    float slice = 1.f / float(blinks_);
    // Each blink: hidden for the first half of its slice, shown for the second.
    target_->setVisible(std::fmod(progress, slice) > slice / 2.f);
}

// --- Delay ----------------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime(duration);
    action->autorelease();
    return action;
}

} // namespace eng
