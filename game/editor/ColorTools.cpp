/*
 * Lays out the palette and keeps the chosen colour, which DrawTools reads back whenever
 * onColorChanged tells it of a change. The choice changes by a click, or when the eraser is
 * disabled while chosen. DrawTools sets the eraser's state on each frame change, and show() sets
 * it again from the editor's current frame.
 */
#include "game/editor/ColorTools.h"

#include "engine/scene/Director.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/editor/ColorButton.h"
#include "game/editor/DrawTools.h"
#include "game/editor/EditorScene.h"
#include "game/model/Palette.h"

namespace game {

namespace {
constexpr int kDisabledTag = 99;
constexpr float kSelectorDrop = 3.f;
} // namespace

ColorTools* ColorTools::create(DrawTools* tools, EditorScene* editor) {
    auto* node = new ColorTools();
    if (!node->init(tools, editor)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool ColorTools::init(DrawTools* tools, EditorScene* editor) {
    if (!eng::Node::init())
        return false;
    tools_ = tools;
    editor_ = editor;
    const float width = eng::Director::getInstance()->getVisibleSize().width;
    setContentSize({width, kHeight});
    // The gap left when seven columns of 60 share the width with eight equal gaps: a width of 720
    // gives 37.5, so the centres run from 67.5 to 652.5 in steps of 97.5.
    const float u = (width - 420.f) / 8.f;
    for (int i = 0; i <= kMaxColor; ++i) {
        ColorButton* button = ColorButton::create(uint8_t(i));
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition((u + 30.f) + (u + 60.f) * float(i % 7), 260.f - 100.f * float(i / 7));
        button->addClickEventListener([this](eng::Widget* w) { onColorClick(static_cast<ColorButton*>(w)); });
        addChild(button);
        // Added in colour order, so a button's index here is its colour; getButton and the
        // selector's placing rely on it.
        buttons_.push_back(button);
    }
    selector_ = eng::Sprite::createWithSpriteFrameName("e/selector.png");
    // An empty sprite stands in for a missing picture, so the other methods can use the selector
    // without a null check.
    if (!selector_)
        selector_ = eng::Sprite::create();
    selector_->setPosition(buttons_[selected_]->getPosition() - eng::Vec2(0.f, kSelectorDrop));
    addChild(selector_.get(), 1);
    return true;
}

ColorButton* ColorTools::getButton(int color) const {
    return color >= 0 && color < int(buttons_.size()) ? buttons_[size_t(color)] : nullptr;
}

void ColorTools::onColorClick(ColorButton* button) {
    Sounds::playEffect(Sounds::kClick);
    // Stored before onColorChanged, which reads it back through getSelectedColor.
    selected_ = button->getColor();
    selector_->stopAllActions();
    selector_->runAction(eng::MoveTo::create(kSelectSeconds, button->getPosition() - eng::Vec2(0.f, kSelectorDrop)));
    tools_->onColorChanged();
}

void ColorTools::show() {
    setVisible(true);
    setEraserEnabled(editor_->getAnimationFrameIndex() == 0);
}

void ColorTools::dismiss() {
    setVisible(false);
}

bool ColorTools::isEraserEnabled() const {
    return buttons_[0]->isTouchEnabled();
}

void ColorTools::setEraserEnabled(bool enabled) {
    ColorButton* eraser = buttons_[0];
    eng::Node* overlay = eraser->getChildByTag(kDisabledTag);
    if (enabled) {
        if (overlay)
            overlay->setVisible(false);
        eraser->setTouchEnabled(true);
        return;
    }
    // The grey overlay is made the first time it is needed, then found by its tag and only shown
    // or hidden. If its picture is missing, the eraser is still made untouchable.
    if (!overlay) {
        overlay = eng::Sprite::createWithSpriteFrameName("e/earser_dis.png");
        if (overlay) {
            overlay->setPosition(ColorButton::kSize / 2, ColorButton::kSize / 2);
            eraser->addChild(overlay, 2, kDisabledTag);
        }
    }
    if (overlay)
        overlay->setVisible(true);
    eraser->setTouchEnabled(false);
    // A disabled eraser cannot stay chosen, so colour 1 takes over; enabling the eraser later does
    // not bring the old choice back. The slide is stopped first, or it would carry the selector on
    // to the eraser.
    if (selected_ == 0) {
        selected_ = 1;
        selector_->stopAllActions();
        selector_->setPosition(buttons_[1]->getPosition() - eng::Vec2(0.f, kSelectorDrop));
        tools_->onColorChanged();
    }
}

} // namespace game
