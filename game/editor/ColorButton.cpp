#include "game/editor/ColorButton.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/IntervalActions.h"
#include "game/ui/CellSprites.h"

#include <cmath>

namespace game {

namespace {
constexpr float kUpY = 38.f;
constexpr float kDownY = 28.f;
constexpr float kCellScale = 10.f / 7.f;
constexpr float kShadowY = 20.f;

// A brick's frame is opaque, so above its lowest edge (less two points, where its edge pixels may mix in a
// texel beside its frame) the shadow lies under the brick's body, raised or pressed: only the strip of the
// shadow below that is drawn, at the same place.
void cropUnderBrick(eng::Sprite* shadow, const eng::Sprite* brick) {
    const eng::SpriteFrame* frame = shadow->getSpriteFrame();
    if (!frame || frame->isRotated() || !(frame->originalSize() == frame->rect().size))
        return;
    const eng::Size size = frame->rect().size;
    const float shadowBottom = kShadowY - size.height / 2;
    const float brickBottom = kUpY - brick->getContentSize().height * brick->getScaleY() / 2;
    const float rows = std::floor(brickBottom + 2.f - shadowBottom);
    if (!(rows > 0.f) || rows >= size.height)
        return;
    const eng::Rect& rect = frame->rect();
    shadow->setTextureRect({rect.minX(), rect.maxY() - rows, size.width, rows});
    shadow->setPosition(ColorButton::kSize / 2, shadowBottom + rows / 2);
}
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
    button->inner_ = eng::Sprite::createWithSpriteFrameName(color == 0 ? "e/eraser.png" : getColorRes(color));
    if (!button->inner_)
        button->inner_ = eng::Sprite::create();
    button->inner_->setPosition(kSize / 2, kUpY);
    if (color != 0)
        button->inner_->setScale(kCellScale);
    if (eng::Sprite* shadow = eng::Sprite::createWithSpriteFrameName("color/c_shadow.png")) {
        shadow->setPosition(kSize / 2, kShadowY);
        const eng::SpriteFrame* brick = button->inner_->getSpriteFrame();
        if (color != 0 && brick && brick->isOpaque())
            cropUnderBrick(shadow, button->inner_.get());
        button->addChild(shadow);
    }
    button->addChild(button->inner_.get());
    return button;
}

void ColorButton::onPressStateChanged(bool highlighted) {
    inner_->stopAllActions();
    inner_->runAction(eng::MoveTo::create(kPressSeconds, eng::Vec2(kSize / 2, highlighted ? kDownY : kUpY)));
}

} // namespace game
