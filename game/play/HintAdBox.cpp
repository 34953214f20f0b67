/*
 * Runs a timed ad button through one pass across the play screen. create leaves it parked outside
 * the screen edge; onEnter starts the slide to getRestX and a repeating timer. Each tick goes
 * through updateProgress, which turns elapsed time into a percentage and has drawBg repaint the
 * ring, until leave slides the box out and removes it. entered_ and leaving_ are set once and
 * never cleared, so neither end of the pass can start twice.
 */
#include "game/play/HintAdBox.h"

#include "game/economy/AdManager.h"
#include "game/model/IVec2.h"
#include "game/ui/Screen.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

constexpr uint32_t kDiscColor = 0xFFD1DEF2;
constexpr uint32_t kRingColor = 0xFFFF537B;
constexpr float kOffscreen = 50.f;

eng::Color4F colorOf(uint32_t argbWord) {
    const eng::Color4B c = eng::Color4B::fromArgb(argbWord);
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

} // namespace

HintAdBox* HintAdBox::create(bool fromRight) {
    auto* box = new HintAdBox();
    if (!box->initAdBox(fromRight)) {
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool HintAdBox::initAdBox(bool fromRight) {
    if (!KPQButton::init(""))
        return false;
    fromRight_ = fromRight;
    setBackground("g/adbox.png");
    setContentSize({kSide, kSide});
    doLayout();
    // Behind the frame: the disc and its progress ring, then the pet, then the frame.
    ring_ = eng::DrawNode::create();
    addChild(ring_.get(), 1);
    // The pet's own in-game look comes with the pet's screens; until then the dialogs' pixel dog.
    if (eng::Sprite* pet = eng::Sprite::createWithSpriteFrameName("dialog/dog.png")) {
        // Only shrinks: a sprite 128 wide gets scale 0.5, one 40 wide stays at 1. The inner max
        // keeps a zero width from dividing.
        pet->setScale(std::min(1.f, 64.f / std::max(1.f, pet->getContentSize().width)));
        pet->setPosition(kSide / 2, kSide / 2 + 4.f);
        addChild(pet, 2);
    }
    if (eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("g/adbox_border.png")) {
        frame->setPosition(kSide / 2, kSide / 2);
        addChild(frame, 3);
    }
    drawBg();
    setCallBack([](KPQButton*) { AdManager::getInstance().show(kAdUnit); });
    const eng::Vec2 cell = IVec2(0, 0).toGL();
    setPosition(fromRight ? getScreenSize().width + kOffscreen : -kOffscreen, cell.y - 20.f);
    return true;
}

float HintAdBox::getRestX() const {
    const float x = IVec2(0, 0).toGL().x;
    return fromRight_ ? getScreenSize().width - x : x;
}

void HintAdBox::onEnter() {
    KPQButton::onEnter();
    // Entering the scene again must not start a second slide and timer.
    if (entered_)
        return;
    entered_ = true;
    runAction(eng::MoveTo::create(kSlideSeconds, {getRestX(), getPositionY()}));
    schedule([this](float dt) { updateProgress(dt); }, 0.1f, eng::Scheduler::kRepeatForever, 0.2f,
             "progress");
}

void HintAdBox::drawBg() {
    ring_->clear();
    const eng::Vec2 centre(kSide / 2, kSide / 2);
    ring_->drawSolidCircle(centre, kOuterRadius, 0.f, kSegments, colorOf(kDiscColor));
    // Rounds down to whole segments: at 3 seconds progress_ is 30, so 15 of the 50 are drawn.
    const int filled = int(progress_ * kSegments / 100.f);
    const float step = 2.f * float(M_PI) / kSegments;
    for (int i = 0; i < filled; ++i) {
        // Clockwise: each segment's angle decreases from the start.
        const float a0 = kStartAngle - step * float(i);
        const float a1 = a0 - step;
        const eng::Vec2 quad[4] = {
            centre + eng::Vec2(std::cos(a0), std::sin(a0)) * kInnerRadius,
            centre + eng::Vec2(std::cos(a0), std::sin(a0)) * kOuterRadius,
            centre + eng::Vec2(std::cos(a1), std::sin(a1)) * kOuterRadius,
            centre + eng::Vec2(std::cos(a1), std::sin(a1)) * kInnerRadius,
        };
        ring_->drawPolygon(quad, 4, colorOf(kRingColor), 0.f, {});
    }
}

void HintAdBox::updateProgress(float dt) {
    if (leaving_)
        return;
    elapsed_ += dt;
    // Ten points a second, capped because the last tick can overshoot.
    progress_ = std::min(100.f, elapsed_ * 10.f);
    drawBg();
    if (progress_ >= 100.f)
        leave();
}

void HintAdBox::leave() {
    // Set first, so a further updateProgress call returns before it can queue another exit.
    leaving_ = true;
    unschedule("progress");
    // The exit side follows the current position, not fromRight_. RemoveSelf runs last in the
    // sequence, once the box is out of sight.
    const float x =
        getPositionX() < getScreenSize().width / 2 ? -kOffscreen : getScreenSize().width + kOffscreen;
    runAction(eng::Sequence::create(eng::MoveTo::create(kSlideSeconds, {x, getPositionY()}),
                                    eng::RemoveSelf::create()));
}

} // namespace game
