#include "game/editor/ColorButton.h"

#include "engine/scene/IntervalActions.h"
#include "game/ui/CellSprites.h"

namespace game {

namespace {
constexpr float kUpY = 38.f;
constexpr float kDownY = 28.f;
constexpr float kCellScale = 10.f / 7.f;
} // namespace

ColorButton* ColorButton::create(uint8_t color) {
    auto* button = new ColorButton();
    if (!button->init()) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    button->setTouchEnabled(true);
    button->color_ = color;
    button->setTag(color);
    button->setContentSize({kSize, kSize});
    if (eng::Sprite* shadow = eng::Sprite::createWithSpriteFrameName("color/c_shadow.png")) {
        shadow->setPosition(kSize / 2, 20.f);
        button->addChild(shadow);
    }
    button->inner_ = eng::Sprite::createWithSpriteFrameName(color == 0 ? "e/eraser.png" : getColorRes(color));
    if (!button->inner_)
        button->inner_ = eng::Sprite::create();
    button->inner_->setPosition(kSize / 2, kUpY);
    if (color != 0)
        button->inner_->setScale(kCellScale);
    button->addChild(button->inner_.get());
    return button;
}

void ColorButton::onPressStateChanged(bool highlighted) {
    inner_->stopAllActions();
    inner_->runAction(eng::MoveTo::create(kPressSeconds, eng::Vec2(kSize / 2, highlighted ? kDownY : kUpY)));
}

} // namespace game
