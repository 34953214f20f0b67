/*
 * Builds the row of brick sprites and runs each one through a timed sequence that ends at the pet
 * badge, calling the installed handler on each arrival. startDelayed reads once whether the pet is
 * home, and that answer picks the picture, goes to the handler and steers the final check. The
 * check is timed to run after the last arrival, because it acts on what the arrivals changed.
 */
#include "game/play/BrickAnimation.h"

#include "game/pet/PetData.h"
#include "game/pethome/PetHomeEntry.h"
#include "game/ui/Align.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {
namespace {

// A function-local static is built on first use, so the handler can be installed at any point of
// start-up.
BrickAnimation::ArrivalHandler& arrivalHandler() {
    static BrickAnimation::ArrivalHandler handler;
    return handler;
}

} // namespace

void BrickAnimation::setArrivalHandler(ArrivalHandler handler) {
    arrivalHandler() = std::move(handler);
}

BrickAnimation* BrickAnimation::create(eng::Node* badge) {
    auto* animation = new BrickAnimation();
    if (!animation->init(badge)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool BrickAnimation::init(eng::Node* badge) {
    if (!Node::init())
        return false;
    // Lets an opacity set on this node reach a badge and bricks below it, so a caller can fade
    // them together.
    setCascadeOpacityEnabled(true);
    if (badge) {
        badge_ = badge;
    } else {
        // The pet badge; an empty slot of its size when it cannot be made.
        badge_ = createPetHud();
        if (!badge_) {
            badge_ = eng::Node::create();
            badge_->setAnchorPoint({0.5f, 0.5f});
            badge_->setContentSize({kSlotWidth, kSlotHeight});
        }
        addChild(badge_.get());
        Align(badge_.get()).rightMargin(12.f).topMargin(12.f);
    }
    return true;
}

eng::Vec2 BrickAnimation::getStartPoint() const {
    return getCenter() + eng::Vec2(0.f, 160.f);
}

// The badge may hang under another parent, so its position goes through world space before it is
// brought into this node's space, where the bricks move.
eng::Vec2 BrickAnimation::getEndPoint() const {
    const eng::Node* parent = badge_->getParent();
    const eng::Vec2 world =
        parent ? parent->convertToWorldSpace(badge_->getPosition()) : badge_->getPosition();
    return convertToNodeSpace(world) + eng::Vec2(60.f, 0.f);
}

void BrickAnimation::startDelayed(float delay) {
    // The pet's whereabouts are decided once, when the flight is set up: bricks at home, time while away.
    home_ = PetData::load()->isHome();
    const eng::Vec2 start = getStartPoint();
    const eng::Vec2 end = getEndPoint();
    for (int i = 0; i < kBricks; ++i) {
        eng::Sprite* brick =
            eng::Sprite::createWithSpriteFrameName(home_ ? "done/brick.png" : "done/time.png");
        if (!brick)
            continue;
        brick->setPosition(start);
        brick->setVisible(false);
        addChild(brick, 1);
        auto* arrive = eng::CallFunc::create([this] {
            ++arrived_;
            if (const ArrivalHandler& handler = arrivalHandler())
                handler(badge_.get(), home_);
        });
        // Brick i arrives at delay + kStep * (i + 2): the last one, i = 4, at 1.02 s and faded out
        // at 1.19 s, before the check at 1.36 s.
        brick->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay + kStep * float(i)), eng::Show::create(),
            eng::ScaleTo::create(kStep, 2.8f),
            eng::Spawn::create(eng::MoveTo::create(kStep, end), eng::ScaleTo::create(kStep, 0.6f)), arrive,
            eng::FadeOut::create(kStep), eng::RemoveSelf::create()));
    }
    scheduleOnce(
        [this](float) {
            PetData* pet = PetData::load();
            if (!home_) {
                pet->rescheduleBackNotification();
            } else if (pet->isLeaving()) {
                // The bricks completed the level: the dog leaves from the bus stop.
                eng::RefPtr<BrickAnimation> self(this);
                // The local reference keeps this node alive until removeFromParent has returned.
                showBusStation();
                removeFromParent();
            }
        },
        delay + kLevelUpCheck, "checkLvUp");
}

} // namespace game
