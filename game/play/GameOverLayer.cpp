#include "game/play/GameOverLayer.h"

#include "game/play/GameScene.h"
#include "game/shell/Sounds.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"
#include "engine/scene/Touch.h"

namespace game {
namespace {

const eng::Size kButtonSize{510.f, 106.f};
const eng::Rect kButtonInsets{30.f, 30.f, 4.f, 4.f};

} // namespace

GameOverLayer* GameOverLayer::create(GameScene* scene) {
    auto* layer = new GameOverLayer();
    if (!layer->init(scene)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameOverLayer::init(GameScene* scene) {
    if (!scene || !Node::init())
        return false;
    scene_ = scene;
    const eng::Size screen = eng::Director::getInstance()->getVisibleSize();
    setContentSize(screen);

    continueButton_ = eng::Node::create();
    continueButton_->setContentSize(kButtonSize);
    continueButton_->setAnchorPoint({0.5f, 0.5f});
    continueButton_->setPosition(screen.width / 2, kButtonY);
    continueButton_->setCascadeOpacityEnabled(true);
    if (auto* background = eng::Scale9Sprite::createWithSpriteFrameName("btn/bg_blue.png", kButtonInsets)) {
        background->setContentSize(kButtonSize);
        background->setAnchorPoint({0.f, 0.f});
        continueButton_->addChild(background);
    }
    if (auto* label = eng::Label::createWithSystemFont("CONTINUE", "bold", 40.f)) {
        // The bottom 8 points of the background are its lip.
        label->setPosition(kButtonSize.width / 2, kButtonSize.height / 2 + 4.f);
        continueButton_->addChild(label);
    }
    continueButton_->setVisible(false);
    continueButton_->setOpacity(0);
    continueButton_->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonDelay),
                                                     eng::Show::create(), eng::FadeIn::create(0.3f)));
    addChild(continueButton_.get());
    scene->addChild(this, kZOrder);
    return true;
}

void GameOverLayer::onEnter() {
    Node::onEnter();
    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](eng::Touch* touch, eng::Event*) {
        return continueButton_->isVisible() &&
               continueButton_->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
    };
    listener_->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        if (continueButton_->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation())))
            onContinue();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener_.get(), this);
}

void GameOverLayer::onExit() {
    if (listener_) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
        listener_ = nullptr;
    }
    Node::onExit();
}

void GameOverLayer::onContinue() {
    if (continued_)
        return;
    continued_ = true;
    Sounds::playEffect(Sounds::kClick);
    scene_->back();
}

} // namespace game
