/*
 * Wraps an edit box in a framed field and stands between it and the outside delegate. The view
 * makes itself the box's delegate, so each event arrives here first and is then forwarded if a
 * delegate is set. The counter exists only while there is a length limit; it takes the limit and
 * the text from the box, which holds the only copy of both. Setters pass straight to the box, so
 * they need a successful `init` first.
 */
#include "game/ui/GoodEditView.h"

#include "engine/nodes/Scale9Sprite.h"
#include "game/ui/Fonts.h"

#include <cstdio>

namespace game {

namespace {

// Characters (code points) of a UTF-8 text: the unit the field's limit counts in.
int characterCount(const std::string& text) {
    int count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted; the other bytes each
    // start a character. The bytes C3 A9 E4 BD A0 therefore count as 2.
    for (unsigned char byte : text)
        count += (byte & 0xC0) != 0x80;
    return count;
}

} // namespace

GoodEditView* GoodEditView::create(eng::Size size) {
    auto* view = new GoodEditView();
    if (!view->init(size)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool GoodEditView::init(eng::Size size) {
    if (!Node::init())
        return false;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(size);
    editBox_ = eng::EditBox::create(size);
    if (!editBox_)
        return false;
    editBox_->setAnchorPoint({0.5f, 0.5f});
    editBox_->setPosition(size.width * 0.5f, size.height * 0.5f);
    editBox_->setFont(defaultBoldFontName(), kFontSize);
    editBox_->setFontColor(kTextColor);
    editBox_->setPlaceholderFont(defaultBoldFontName(), kPlaceholderFontSize);
    editBox_->setPlaceholderFontColor(kTextColor);
    // Clear of the frame's rounded ends, so text and placeholder never touch its line.
    editBox_->setTextPadding(kTextPadding);
    editBox_->setDelegate(this);
    addChild(editBox_.get());
    // Has to follow the creation of `editBox_`, which `setBackground` uses without a check.
    setBackground("common/input_frame.png", eng::Rect(15, 15, 8, 8));
    return true;
}

void GoodEditView::setBackground(const std::string& frameName, const eng::Rect& capInsets) {
    editBox_->setBackground(eng::Scale9Sprite::createWithSpriteFrameName(frameName, capInsets));
}

void GoodEditView::setPlaceHolder(const std::string& text) {
    editBox_->setPlaceHolder(text);
}

void GoodEditView::setText(const std::string& text) {
    editBox_->setText(text);
    // Refreshed directly, so the counter does not depend on the box reporting a change made from
    // code.
    refreshCounter();
}

const std::string& GoodEditView::getText() const {
    return editBox_->getText();
}

void GoodEditView::setTextColor(eng::Color4B color) {
    editBox_->setFontColor(color);
}

void GoodEditView::setFontSize(float size) {
    editBox_->setFontSize(size);
}

void GoodEditView::setFontName(const std::string& fontName) {
    editBox_->setFontName(fontName);
}

void GoodEditView::setInputMode(eng::EditBox::InputMode mode) {
    editBox_->setInputMode(mode);
}

void GoodEditView::openKeyboard() {
    editBox_->openKeyboard();
}

void GoodEditView::setMaxLength(int characters) {
    // Set before the counter is refreshed, since `refreshCounter` reads the limit back from the
    // box.
    editBox_->setMaxLength(characters);
    if (characters <= 0) {
        if (counter_)
            counter_->removeFromParent();
        // Null stops `refreshCounter` and lets a later limit build a new label.
        counter_ = nullptr;
        return;
    }
    if (!counter_) {
        counter_ = eng::Label::createWithTTF("", defaultBoldFontName(), kCounterFontSize);
        // Anchored at its lower right corner, so longer counts grow leftwards and stay inside the
        // field.
        counter_->setAnchorPoint({1.f, 0.f});
        counter_->setTextColor(kTextColor);
        eng::Size size = getContentSize();
        counter_->setPosition(size.width - kCounterInset, kCounterInset);
        addChild(counter_.get(), 1);
    }
    refreshCounter();
}

void GoodEditView::refreshCounter() {
    if (!counter_)
        return;
    // Room for the longest case: two 32-bit ints of up to 11 characters, the slash and the final
    // zero make 24.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", characterCount(getText()), editBox_->getMaxLength());
    counter_->setString(text);
}

void GoodEditView::editBoxEditingDidBegin(eng::EditBox* box) {
    if (delegate_)
        delegate_->editBoxEditingDidBegin(box);
}

void GoodEditView::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    // Comes before the delegate is told, so the delegate finds the counter already up to date.
    // `box` is the inner edit box, not this view.
    refreshCounter();
    if (delegate_)
        delegate_->editBoxTextChanged(box, text);
}

void GoodEditView::editBoxReturn(eng::EditBox* box) {
    if (delegate_)
        delegate_->editBoxReturn(box);
}

void GoodEditView::editBoxEditingDidEnd(eng::EditBox* box) {
    if (delegate_)
        delegate_->editBoxEditingDidEnd(box);
}

} // namespace game
