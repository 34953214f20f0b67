#include "game/play/GameOverLayer.h"

#include "game/base/StringTable.h"
#include "game/play/GameScene.h"
#include "game/ui/KPQButton.h"

#include "engine/scene/CompositeActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/InstantActions.h"
#include "engine/scene/IntervalActions.h"

namespace game {
namespace {

const eng::Size kButtonSize{510.f, 106.f};
const eng::Rect kButtonInsets{30.f, 30.f, 4.f, 4.f};
// "CONTINUE".
constexpr int kContinueText = 192;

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

    continueButton_ = KPQButton::create();
    continueButton_->setBackground("btn/bg_blue.png", kButtonInsets);
    continueButton_->setText(L_STR(kContinueText), 40.f);
    continueButton_->enableBold();
    continueButton_->setContentSize(kButtonSize);
    continueButton_->setPosition(screen.width / 2, kButtonY);
    continueButton_->setCallBack([this](KPQButton*) { onContinue(); });
    // It appears once the picture has zoomed.
    continueButton_->setCascadeOpacityEnabled(true);
    continueButton_->setVisible(false);
    continueButton_->setOpacity(0);
    continueButton_->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonDelay),
                                                     eng::Show::create(), eng::FadeIn::create(0.3f)));
    addChild(continueButton_.get());
    // A solved puzzle needs no more help: the hint and preview buttons fade away.
    for (int tag : {BasicGame::kTagHintButton, BasicGame::kTagPreviewButton})
        if (eng::Node* button = scene->getChildByTag(tag)) {
            button->setCascadeOpacityEnabled(true);
            button->runAction(eng::Sequence::create(eng::FadeOut::create(0.2f), eng::Hide::create()));
        }
    scene->addChild(this, kZOrder);
    return true;
}

void GameOverLayer::onContinue() {
    if (continued_)
        return;
    continued_ = true;
    scene_->back();
}

} // namespace game
