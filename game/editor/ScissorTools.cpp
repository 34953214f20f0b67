/*
 * Fills the drawer for cutting the drawing into pieces: two rows of mask colours with a sliding
 * selector, and below them a piece count with minus and plus. A click on a colour stores it in
 * selected_ and moves the selector. Minus and plus go through changePieceCount, which updates the
 * count and then asks the editor to cut anew.
 */
#include "game/editor/ScissorTools.h"

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/IntervalActions.h"
#include "game/base/Sounds.h"
#include "game/editor/EditorScene.h"
#include "game/editor/MaskBtton.h"
#include "game/ui/Fonts.h"
#include "game/ui/KPQButton.h"

#include <string>

namespace game {

ScissorTools* ScissorTools::create(EditorScene* editor) {
    auto* tools = new ScissorTools();
    if (!tools->init(editor)) {
        tools->release();
        return nullptr;
    }
    tools->autorelease();
    return tools;
}

bool ScissorTools::init(EditorScene* editor) {
    if (!EditorTools::init())
        return false;
    editor_ = editor;
    const float width = getContentSize().width;
    // The gap that spreads seven slots of 60 evenly with eight gaps. On a screen 720 wide u is
    // 37.5, so the centres run from 67.5 to 652.5 in steps of 97.5.
    const float u = (width - 420.f) / 8.f;
    if (auto* card = eng::Scale9Sprite::createWithSpriteFrameName("e/cut_bg.png", {10.f, 10.f, 12.f, 12.f})) {
        card->setContentSize({width - 24.f, 338.f});
        card->setAnchorPoint({0.f, 0.f});
        card->setPosition(12.f, 32.f);
        addChild(card, -1);
    }
    auto* divider = eng::LayerColor::create(eng::Color4B::fromArgb(kDividerColor), width - 28.f, 1.f);
    divider->setPosition(14.f, 144.f);
    addChild(divider);

    for (int i = 0; i < kMaskButtons; ++i) {
        MaskBtton* button = MaskBtton::create(uint8_t(i));
        // Integer division picks the row: buttons 0 to 6 sit at y = 310, 7 to 13 at 210.
        button->setPosition((u + 30.f) + (u + 60.f) * float(i % 7), 310.f - 100.f * float(i / 7));
        button->addClickEventListener([this](eng::Widget* w) { onMaskClick(static_cast<MaskBtton*>(w)); });
        addChild(button);
        // Buttons are added in mask order, so a button's index equals its mask; getMaskButton
        // relies on this.
        buttons_.push_back(button);
    }
    selector_ = eng::Sprite::createWithSpriteFrameName("e/selector.png");
    // The selector is used without checks from here on, so a missing picture is replaced by an
    // empty sprite.
    if (!selector_)
        selector_ = eng::Sprite::create();
    // Needs the buttons to exist already; the selector starts on mask 0.
    selector_->setPosition(buttons_[0]->getPosition());
    addChild(selector_.get(), 1);

    countLabel_ = eng::Label::createWithTTF(std::to_string(pieceCount_), defaultBoldFontName(), 70.f);
    countLabel_->setTextColor(eng::Color4B::fromArgb(kLabelColor));
    countLabel_->setPosition(width / 2, 86.f);
    addChild(countLabel_.get());
    sub_ = KPQButton::create("e/btn_sub.png");
    sub_->setPosition(width / 2 - 118.f, 86.f);
    sub_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        changePieceCount(-1);
    });
    addChild(sub_);
    add_ = KPQButton::create("e/btn_add.png");
    add_->setPosition(width / 2 + 118.f, 86.f);
    add_->setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        changePieceCount(1);
    });
    addChild(add_);
    return true;
}

MaskBtton* ScissorTools::getMaskButton(int mask) const {
    return mask >= 0 && mask < int(buttons_.size()) ? buttons_[size_t(mask)] : nullptr;
}

eng::Node* ScissorTools::getTipsAnchor() const {
    // MaskBtton::create uses the mask as the tag, so tag 3 is that of the fourth button.
    return getChildByTag(3) ? getChildByTag(3) : getMaskButton(3);
}

void ScissorTools::onMaskClick(MaskBtton* button) {
    Sounds::playEffect(Sounds::kClick);
    // The choice counts at once, while the selector is still sliding.
    selected_ = button->getMask();
    selector_->stopAllActions();
    selector_->runAction(eng::MoveTo::create(kSelectSeconds, button->getPosition()));
}

// Only stores and shows the count; it starts no cut, so it can also report a count decided
// elsewhere.
void ScissorTools::onPieceCountChanged(int count) {
    pieceCount_ = count;
    countLabel_->setString(std::to_string(count));
}

void ScissorTools::changePieceCount(int delta) {
    const int n = pieceCount_ + delta;
    // Two pieces are the minimum: at 2, minus still clicks but neither the count nor the cut
    // changes.
    if (n < 2)
        return;
    // The count is set before the cut, so if autoCut reports a different one through
    // onPieceCountChanged, that later value stands.
    onPieceCountChanged(n);
    editor_->autoCut(n);
}

} // namespace game
