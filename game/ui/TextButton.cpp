/*
 * Draws a text tab from a centred label, an optional background and an optional red dot, and turns
 * clicks into selection and a callback. Setters store their state and pass it on to two shared
 * steps: layout places the parts within the current size, and updateLook picks the text colour and
 * background frame from the selected, focused and pressed flags. Both run at the end of init,
 * after the label they work on has been made. Selecting a tab from code does not run the callback.
 */
#include "game/ui/TextButton.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ui/Fonts.h"

namespace game {

namespace {

constexpr float kRedPointRadius = 8.f;
constexpr eng::Color4B kRedPointColor{0xFF, 0x4D, 0x4F, 255};

} // namespace

TextButton* TextButton::create(const std::string& text, eng::Size size, float fontSize,
                               const std::string& fontName) {
    auto* button = new TextButton();
    if (!button->init(text, size, fontSize, fontName)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool TextButton::init(const std::string& text, eng::Size size, float fontSize, const std::string& fontName) {
    if (!Widget::init())
        return false;
    setCascadeOpacityEnabled(true);
    label_ = eng::Label::createWithTTF(text, fontName.empty() ? defaultBoldFontName() : fontName, fontSize);
    label_->setAnchorPoint({0.5f, 0.5f});
    label_->setAlignment(eng::TextHAlignment::kCenter, eng::TextVAlignment::kCenter);
    addChild(label_.get(), 1);
    setTouchEnabled(true);
    addClickEventListener([this](eng::Widget*) {
        // Selection comes first, so the callback already sees the new state through isSelected.
        if (autoSelect_)
            setSelected(true);
        // Calls a copy, so the running function stays alive even if it sets another callback on
        // this button.
        if (Callback callback = callback_)
            callback(this);
    });
    Node::setContentSize(size);
    layout();
    updateLook();
    return true;
}

void TextButton::onPressStateChanged(bool highlighted) {
    setPressed(highlighted);
}

void TextButton::setText(const std::string& text) {
    // The label is anchored at its centre, so a text of another length stays centred without a new
    // layout.
    label_->setString(text);
}

const std::string& TextButton::getText() const {
    return label_->getString();
}

void TextButton::setTextColor(eng::Color4B normal, eng::Color4B selected) {
    normalColor_ = normal;
    selectedColor_ = selected;
    updateLook();
}

void TextButton::setFontName(const std::string& fontName) {
    label_->setFontFile(fontName.empty() ? defaultBoldFontName() : fontName);
}

void TextButton::setFontSize(float size) {
    label_->setFontSize(size);
}

void TextButton::setBackground(const std::string& normal, const std::string& click,
                               const eng::Rect& capInsets) {
    normalBackground_ = normal;
    clickBackground_ = click;
    capInsets_ = capInsets;
    // The old sprite goes before a new one is made, so two empty names leave the tab without a
    // background.
    if (background_)
        removeChild(background_.get());
    background_ = nullptr;
    if (!normal.empty() || !click.empty()) {
        // Either name will do to build the sprite, since updateLook below chooses the frame to
        // show. The result may be null, and the tab then has only its label.
        background_ =
            eng::Scale9Sprite::createWithSpriteFrameName(normal.empty() ? click : normal, capInsets);
        if (background_)
            addChild(background_.get(), -1);
    }
    layout();
    updateLook();
}

void TextButton::setTextOffset(eng::Vec2 offset) {
    textOffset_ = offset;
    layout();
}

void TextButton::setContentSize(eng::Size size) {
    Node::setContentSize(size);
    layout();
}

void TextButton::layout() {
    eng::Size size = getContentSize();
    eng::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    // Parts are checked one by one, because the background and dot may not exist; whichever method
    // adds one calls layout afterwards.
    if (label_)
        label_->setPosition(centre + textOffset_);
    if (background_) {
        background_->setAnchorPoint({0.5f, 0.5f});
        background_->setPreferredSize(size);
        background_->setPosition(centre);
    }
    if (redPoint_)
        redPoint_->setPosition(size.width - kRedPointRadius, size.height - kRedPointRadius);
}

void TextButton::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    updateLook();
}

void TextButton::setFocused(bool focused) {
    if (focused_ == focused)
        return;
    focused_ = focused;
    updateLook();
}

void TextButton::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    updateLook();
}

void TextButton::updateLook() {
    label_->setTextColor(selected_ ? selectedColor_ : normalColor_);
    if (!background_)
        return;
    // The click frame wins while pressed or focused, then the normal frame, then none. With no
    // click frame, a pressed tab keeps its normal one. Selection changes only the text colour.
    const std::string& wanted = (pressed_ || focused_) && !clickBackground_.empty() ? clickBackground_
                                : !normalBackground_.empty()                        ? normalBackground_
                                                                                    : std::string();
    // Only a click background: nothing shows until pressed.
    background_->setVisible(!wanted.empty());
    // If the cache has no such frame, the sprite keeps the one it has.
    if (!wanted.empty())
        if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(wanted))
            background_->setSpriteFrame(frame);
}

void TextButton::showRedPoint(bool show) {
    // The dot is built when first shown; hiding one that was never shown creates nothing, and
    // later calls only switch its visibility.
    if (show && !redPoint_) {
        redPoint_ = eng::DrawNode::create();
        redPoint_->drawDot({0.f, 0.f}, kRedPointRadius, eng::Color4F(kRedPointColor));
        addChild(redPoint_.get(), 3);
        layout();
    }
    if (redPoint_)
        redPoint_->setVisible(show);
}

bool TextButton::isRedPointShown() const {
    return redPoint_ && redPoint_->isVisible();
}

} // namespace game
