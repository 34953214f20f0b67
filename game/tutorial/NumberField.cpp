/*
 * Wraps an edit box in a frame whose picture follows the editing state. The box reports to the
 * field as its delegate; the field first updates its look through setLook() and then passes text
 * changes and the return key on to the owner's callbacks. The text stays in the edit box and is
 * parsed afresh on each getValue(), so there is no second copy of the number to keep in step.
 */
#include "game/tutorial/NumberField.h"

#include "engine/base/Color.h"
#include "engine/nodes/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ui/Fonts.h"

#include <charconv>
#include <cstdint>

namespace game {

namespace {

const eng::Rect kInsets{24.f, 24.f, 8.f, 8.f};

} // namespace

NumberField* NumberField::create(eng::Size size) {
    auto* field = new NumberField();
    if (!field->init(size)) {
        field->release();
        return nullptr;
    }
    field->autorelease();
    return field;
}

NumberField::~NumberField() {
    // The box is reference counted and may outlive the field, so it must not keep a pointer to it.
    // It is null when init() failed early.
    if (editBox_)
        editBox_->setDelegate(nullptr);
}

bool NumberField::init(eng::Size size) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(kNormalFrame);
    if (!frame || !initWithFrame(frame, kInsets))
        return false;
    setContentSize(size);
    setCascadeOpacityEnabled(true);

    // The inset is taken off on both sides: a field of 156 by 110 holds a box of 132 by 86.
    const eng::Size inner(size.width - 2 * kInset, size.height - 2 * kInset);
    editBox_ = eng::EditBox::create(inner);
    if (!editBox_)
        return false;
    editBox_->setInputMode(eng::EditBox::InputMode::kNumeric);
    editBox_->setFont(defaultBoldFontName(), kFontSize);
    editBox_->setFontColor(eng::Color4B::fromArgb(kTextColor));
    editBox_->setPlaceholderFont(defaultBoldFontName(), kFontSize);
    editBox_->setPlaceholderFontColor(eng::Color4B::fromArgb(kPlaceholderColor));
    editBox_->setTextPadding(12.f);
    editBox_->setDelegate(this);
    editBox_->setPosition(size.width / 2, size.height / 2);
    addChild(editBox_.get(), 1);
    return true;
}

void NumberField::setPlaceHolder(const std::string& text) {
    editBox_->setPlaceHolder(text);
}

void NumberField::setMaxLength(int digits) {
    editBox_->setMaxLength(digits);
}

void NumberField::requestFocus() {
    setFocused(true);
    editBox_->openKeyboard();
}

void NumberField::showError() {
    setLook(Look::kError);
}

void NumberField::setFocused(bool focused) {
    if (focused)
        setLook(Look::kFocused);
    else if (look_ == Look::kFocused)
        setLook(Look::kNormal);
}

void NumberField::setLook(Look look) {
    look_ = look;
    const char* name = look == Look::kFocused ? kFocusFrame
                       : look == Look::kError ? kErrorFrame
                                              : kNormalFrame;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) {
        // The size is noted before the picture is swapped and put back after it, so a picture with
        // other dimensions cannot resize the field.
        const eng::Size size = getContentSize();
        setSpriteFrame(frame);
        setCapInsets(kInsets);
        setContentSize(size);
    }
}

int NumberField::parseValue(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return 0;
    size_t last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // Checking the characters first rules out a minus sign, which from_chars() would accept. " 07
    // " gives 7, while "1 2" and "-5" give 0.
    for (const char* c = begin; c != end; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    int value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Digits alone can still be too many: 99999999999 overflows an int and gives 0.
    if (ec != std::errc() || ptr != end)
        return 0;
    return value;
}

int NumberField::getValue() const {
    return parseValue(editBox_->getText());
}

const std::string& NumberField::getText() const {
    return editBox_->getText();
}

void NumberField::setText(const std::string& text) {
    editBox_->setText(text);
}

void NumberField::editBoxEditingDidBegin(eng::EditBox*) {
    setFocused(true);
}

void NumberField::editBoxTextChanged(eng::EditBox*, const std::string&) {
    // The error goes before the owner's callback runs, so a look set by the callback is not
    // overwritten here.
    if (look_ == Look::kError)
        setLook(editBox_->isEditing() ? Look::kFocused : Look::kNormal);
    if (valueChanged_) {
        // The callback may remove the field from its parent; this reference keeps it alive until
        // the call returns.
        eng::RefPtr<NumberField> keep(this);
        valueChanged_(this);
    }
}

void NumberField::editBoxReturn(eng::EditBox*) {
    if (return_) {
        eng::RefPtr<NumberField> keep(this);
        return_(this);
    }
}

void NumberField::editBoxEditingDidEnd(eng::EditBox*) {
    setFocused(false);
}

} // namespace game
