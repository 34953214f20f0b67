/*
 * Plays a reward over the current scene: a dimming layer, a turning light, the item with its
 * count, and sparkles. init() builds the parts and gives the layer, the light and the item timed
 * actions of their own, which have to agree with each other. The layer's sequence is the longest
 * and ends by removing the layer with all its children, so the caller has nothing to close.
 */
#include "game/ui/RewardAnimation.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Scene.h"
#include "game/base/Sounds.h"
#include "game/ui/Fonts.h"
#include "game/ui/Screen.h"

#include <string>

namespace game {

namespace {

constexpr uint8_t kDimOpacity = 136;
constexpr float kLightScale = 2.5f;
constexpr float kLightDegreesPerSecond = 60.f;
constexpr float kCountFontSize = 48.f;

} // namespace

RewardAnimation* RewardAnimation::show(VirtualItemType type, int count) {
    eng::Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    auto* animation = new RewardAnimation();
    if (!animation->init(type, count)) {
        // Until autorelease() the new object belongs to this function, so a failed init() has to
        // release it here.
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    Sounds::playEffect(Sounds::kWin);
    scene->addChild(animation, kZOrder);
    return animation;
}

bool RewardAnimation::init(VirtualItemType type, int count) {
    const eng::Size screen = getScreenSize();
    if (!eng::LayerColor::initWithColor(eng::Color4B(0, 0, 0, 0), screen))
        return false;
    type_ = type;
    count_ = count;
    setName(kName);
    const eng::Vec2 centre(screen.width / 2, screen.height / 2);

    // Lasts 0.1 + 1.2 + 0.3 = 1.6 seconds. The light is gone after 1.4 and the item after 1.5, so
    // a longer delay in either needs a longer one here, or the removal cuts its fade short.
    runAction(eng::Sequence::create(eng::FadeTo::create(0.1f, kDimOpacity), eng::DelayTime::create(1.2f),
                                    eng::FadeTo::create(0.3f, 0), eng::RemoveSelf::create()));

    if (eng::Sprite* light = eng::Sprite::createWithSpriteFrameName("reward/light.png")) {
        light->setPosition(centre);
        light->setScale(kLightScale);
        light->setOpacity(0);
        addChild(light, 1);
        // The rotation runs beside the fades as a separate action, because an endless action in
        // the sequence would never let the next step start.
        light->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, kLightDegreesPerSecond)));
        light->runAction(eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(1.f),
                                               eng::FadeOut::create(0.3f)));
    }

    // The item and its count fade together.
    auto* item = eng::Node::create();
    // The fade below runs on this bare node, and without cascading the picture, the badge and the
    // label would stay opaque.
    item->setCascadeOpacityEnabled(true);
    item->setPosition(centre);
    addChild(item, 2);
    const std::string picture = std::string("reward/") + getVirtualItemPicture(type) + ".png";
    // Stands in for the height of a missing picture and puts the badge at -200 / 2 - 20 = -120. A
    // picture 160 high puts it at -100.
    float pictureHeight = 200.f;
    if (eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(picture)) {
        pictureHeight = sprite->getContentSize().height;
        item->addChild(sprite);
    }
    const float badgeY = -pictureHeight / 2 - 20.f;
    if (eng::Sprite* badge = eng::Sprite::createWithSpriteFrameName("reward/count_bg.png")) {
        badge->setPosition(0.f, badgeY);
        item->addChild(badge);
    }
    countLabel_ = eng::Label::createWithTTF("x" + std::to_string(count), defaultBoldFontName(), kCountFontSize);
    if (!countLabel_)
        countLabel_ = eng::Label::createWithSystemFont("x" + std::to_string(count), "bold", kCountFontSize);
    countLabel_->setTextColor(eng::Color4B(255, 255, 255, 255));
    countLabel_->setAnchorPoint({0.5f, 0.5f});
    countLabel_->setPosition(0.f, badgeY);
    item->addChild(countLabel_, 1);
    item->setScale(0.6f);
    // The item pops from 0.6 up to 1.5 and settles at its natural size within 0.2 seconds, then
    // holds for a second and fades.
    item->runAction(eng::Sequence::create(eng::ScaleTo::create(0.1f, 1.5f), eng::ScaleTo::create(0.1f, 1.f),
                                          eng::DelayTime::create(1.f), eng::FadeOut::create(0.3f)));

    if (eng::ParticleSystem* sparkles = eng::ParticleSystem::create("res/particle_reward.plist")) {
        sparkles->setPosition(centre);
        // The sparkles go when they finish or together with the layer, whichever comes first.
        sparkles->setAutoRemoveOnFinish(true);
        addChild(sparkles, 3);
    }
    return true;
}

const std::string& RewardAnimation::getCountText() const {
    return countLabel_->getString();
}

} // namespace game
