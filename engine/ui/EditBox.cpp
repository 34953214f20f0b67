/*
 * A single-line text field made of three labels, a caret and an optional background, fed through
 * TextInput. Opening attaches the box, starts the caret timer and listens for touches outside;
 * closing undoes these and is reached from the return and escape keys, an outside touch, lost
 * input or leaving the scene. Typed text is filtered, capitalised, cut to the length limit and
 * appended at the end. Changes to the text go through refresh, which lays out the labels and the
 * caret again from the stored state.
 */
#include "engine/ui/EditBox.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/TextInput.h"
#include "engine/util/Utf8.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr float kCaretWidth = 2.f;
constexpr float kBlinkInterval = 0.5f;
// Ahead of every other touch listener, so the touch that leaves the field is seen first.
constexpr int kOutsideTouchPriority = -1000000;
const char* const kBullet = "\xE2\x80\xA2";

// The font file a system font name stands for, as labels map it.
std::string fontFileFor(const std::string& fontName) {
    Label* probe = Label::createWithSystemFont("", fontName, 1.f);
    return probe ? probe->getFontFile() : std::string();
}

// Empty text counts as zero, whatever size an empty label reports. Otherwise the content is
// updated first, so that the width belongs to the current string.
float textWidth(Label* label) {
    if (label->getString().empty())
        return 0.f;
    label->updateContent();
    return label->getContentSize().width;
}

// `text` is what would stand before `c`, and only the decimal mode needs it: after "1.5" another
// point is refused, while "15" still takes one. Modes not listed accept every character.
bool allowedIn(EditBox::InputMode mode, char32_t c, const std::string& text) {
    switch (mode) {
    case EditBox::InputMode::kNumeric:
        return c >= '0' && c <= '9';
    case EditBox::InputMode::kDecimal:
        return (c >= '0' && c <= '9') || (c == '.' && text.find('.') == std::string::npos);
    case EditBox::InputMode::kPhoneNumber:
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '(' || c == ')' || c == ' ' ||
               c == '*' || c == '#';
    case EditBox::InputMode::kEmailAddress:
    case EditBox::InputMode::kUrl:
        return c != ' ';
    default:
        return true;
    }
}

} // namespace

EditBox* EditBox::create(Size size, Scale9Sprite* background) {
    auto* box = new EditBox();
    if (!box->initWithSize(size, background)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox::~EditBox() {
    TextInput::getInstance().detach(this);
    // The listener's callback captures this box, so it must leave the dispatcher before the box is
    // gone.
    if (outsideListener_)
        Director::getInstance()->getEventDispatcher()->removeEventListener(outsideListener_.get());
}

bool EditBox::initWithSize(Size size, Scale9Sprite* background) {
    if (!Widget::init())
        return false;
    fontName_ = placeholderFontName_ = "";
    textLabel_ = Label::createWithSystemFont("", fontName_, fontSize_);
    compositionLabel_ = Label::createWithSystemFont("", fontName_, fontSize_);
    compositionLabel_->enableUnderline();
    placeholderLabel_ = Label::createWithSystemFont("", placeholderFontName_, placeholderFontSize_);
    caret_ = LayerColor::create(Color4B(255, 255, 255, 255));
    caret_->setVisible(false);
    for (Label* label : {textLabel_.get(), compositionLabel_.get(), placeholderLabel_.get()}) {
        label->setAnchorPoint({0.f, 0.5f});
        addChild(label, 1);
    }
    addChild(caret_.get(), 2);
    // Added before the size is set, so that setContentSize stretches the background too.
    setBackground(background);
    setContentSize(size);
    setTouchEnabled(true);
    addClickEventListener([this](Widget*) { openKeyboard(); });
    refresh();
    return true;
}

// --- Properties -----------------------------------------------------------------------------------------

void EditBox::setText(const std::string& text) {
    // Control characters, line breaks included, are removed byte by byte. This cannot split a
    // longer character, as all of its bytes are 0x80 or above. The input mode is not applied here,
    // and the delegate is not told.
    std::string clean = utf8::sanitize(text);
    clean.erase(std::remove_if(clean.begin(), clean.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
                clean.end());
    // The limit counts characters, not bytes, and comes after the cleaning so that removed
    // characters do not use it up: a limit of 3 turns "héllo" into "hél", which is four bytes.
    if (maxLength_ > 0)
        clean = utf8::prefix(clean, size_t(maxLength_));
    if (clean == text_)
        return;
    text_ = std::move(clean);
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    placeholderLabel_->setString(text);
    refresh();
}

void EditBox::setFont(const std::string& fontName, float fontSize) {
    setFontName(fontName);
    setFontSize(fontSize);
}

void EditBox::setFontName(const std::string& fontName) {
    fontName_ = fontName;
    std::string file = fontFileFor(fontName);
    textLabel_->setFontFile(file);
    compositionLabel_->setFontFile(file);
    refresh();
}

void EditBox::setFontSize(float fontSize) {
    fontSize_ = fontSize;
    textLabel_->setFontSize(fontSize);
    compositionLabel_->setFontSize(fontSize);
    refresh();
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    textLabel_->setTextColor(color);
    compositionLabel_->setTextColor(color);
    // The caret takes the colour without its alpha.
    caret_->setColor(Color3B(color.r, color.g, color.b));
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    setPlaceholderFontName(fontName);
    setPlaceholderFontSize(fontSize);
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    placeholderFontName_ = fontName;
    placeholderLabel_->setFontFile(fontFileFor(fontName));
}

void EditBox::setPlaceholderFontSize(float fontSize) {
    placeholderFontSize_ = fontSize;
    placeholderLabel_->setFontSize(fontSize);
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderColor_ = color;
    placeholderLabel_->setTextColor(color);
}

void EditBox::setMaxLength(int characters) {
    // Zero means no limit, and negative values become zero.
    maxLength_ = std::max(0, characters);
    if (maxLength_ > 0 && utf8::length(text_) > size_t(maxLength_)) {
        text_ = utf8::prefix(text_, size_t(maxLength_));
        refresh();
    }
}

// Capitals flags affect only what is typed from now on, while the password flag changes at once
// how the existing text is shown. The stored text stays as it is either way.
void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refresh();
}

void EditBox::setTextPadding(float padding) {
    padding_ = std::max(0.f, padding);
    refresh();
}

void EditBox::setBackground(Scale9Sprite* background) {
    if (background_)
        background_->removeFromParent();
    background_ = background;
    if (background_) {
        background_->setAnchorPoint({0.f, 0.f});
        background_->setPosition(0.f, 0.f);
        background_->setPreferredSize(getContentSize());
        addChild(background_.get(), -1);
    }
}

void EditBox::setContentSize(Size size) {
    Widget::setContentSize(size);
    if (background_)
        background_->setPreferredSize(size);
    // refresh uses the labels without checking them, so a size set before they exist must not
    // reach it.
    if (textLabel_)
        refresh();
}

// --- Editing --------------------------------------------------------------------------------------------

Rect EditBox::worldBox() const {
    Size size = getContentSize();
    return getNodeToWorldTransform().applyToRect(Rect(0.f, 0.f, size.width, size.height));
}

void EditBox::openKeyboard() {
    if (editing_ || !isRunning())
        return;
    // Set before attaching, because insertText, setCompositionText and editKey ignore input while
    // it is false.
    editing_ = true;
    composition_.clear();
    blinkTime_ = 0.f;
    outsideListener_ = EventListenerTouchOneByOne::create();
    outsideListener_->onTouchBegan = [this](Touch* touch, Event*) {
        if (!hitTest(touch->getLocation())) {
            // closeKeyboard calls the delegate, which may drop the last reference to this box, so
            // one is held until the call is over.
            RefPtr<EditBox> keep = this;
            closeKeyboard();
        }
        // The touch is not claimed, so whatever lies under it can still react.
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(outsideListener_.get(),
                                                                                     kOutsideTouchPriority);
    schedule([this](float dt) { blink(dt); }, "caret");
    TextInput::getInstance().attach(this, worldBox());
    refresh();
    // Told last, when everything is set up, so that a delegate may close the box again from inside
    // this call.
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_)
        return;
    // Cleared first, so that a nested call, for instance through textInputLost or the delegate,
    // returns at once.
    editing_ = false;
    composition_.clear();
    if (outsideListener_) {
        outsideListener_->onTouchBegan = nullptr;
        Director::getInstance()->getEventDispatcher()->removeEventListener(outsideListener_.get());
        outsideListener_ = nullptr;
    }
    unschedule("caret");
    TextInput::getInstance().detach(this);
    refresh();
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
}

void EditBox::onExit() {
    // The listener and the input connection live outside the node tree, so leaving the scene must
    // end them explicitly.
    closeKeyboard();
    Widget::onExit();
}

// Checks each character against the existing text plus what was accepted so far. In decimal mode,
// "1.2.3" typed into an empty box becomes "1.23", because the second point already finds one in
// sofar.
std::string EditBox::filtered(const std::string& text) const {
    std::string out;
    size_t pos = 0;
    char32_t c;
    std::string clean = utf8::sanitize(text);
    std::string sofar = text_;
    while (utf8::next(clean, pos, c)) {
        // Done before the checks below, which would drop a tab as a control character. As a space
        // it still has to pass the input mode.
        if (c == '\t')
            c = ' ';
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || !allowedIn(inputMode_, c, sofar))
            continue;
        utf8::append(out, c);
        utf8::append(sofar, c);
    }
    return out;
}

// Raises only the letters a to z; bytes of longer characters fall outside that range. In sentence
// mode, with "Hi." in the box, typing " you" gives " You": the letter at index 1 has a space
// before it in the new text, and looking back two reaches the last character of the existing text,
// the full stop.
std::string EditBox::capitalised(const std::string& text) const {
    if (inputFlag_ != InputFlag::kInitialCapsAllCharacters && inputFlag_ != InputFlag::kInitialCapsWord &&
        inputFlag_ != InputFlag::kInitialCapsSentence)
        return text;
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (c < 'a' || c > 'z')
            continue;
        // What comes before this letter: the end of the existing text, or earlier in what is typed.
        auto before = [&](size_t back) -> char {
            if (i >= back)
                return out[i - back];
            size_t fromText = back - i;
            return text_.size() >= fromText ? text_[text_.size() - fromText] : '\0';
        };
        bool upper = inputFlag_ == InputFlag::kInitialCapsAllCharacters;
        if (inputFlag_ == InputFlag::kInitialCapsWord)
            upper = before(1) == '\0' || before(1) == ' ';
        if (inputFlag_ == InputFlag::kInitialCapsSentence) {
            char b1 = before(1), b2 = before(2);
            upper = b1 == '\0' || (b1 == ' ' && (b2 == '.' || b2 == '!' || b2 == '?'));
        }
        if (upper)
            c = char(c - 'a' + 'A');
    }
    return out;
}

void EditBox::insertText(const std::string& text) {
    if (!editing_)
        return;
    // Committed text takes the place of whatever was being composed.
    composition_.clear();
    std::string typed = capitalised(filtered(text));
    if (maxLength_ > 0) {
        size_t have = utf8::length(text_);
        // With a limit of 5 and "abc" in the box, "wxyz" is cut to "wx". The comparison comes
        // first because the unsigned subtraction would wrap if the text were longer than the
        // limit.
        typed = have >= size_t(maxLength_) ? std::string() : utf8::prefix(typed, size_t(maxLength_) - have);
    }
    if (typed.empty()) {
        // Nothing was added, but the composition just cleared must still disappear from the
        // screen.
        refresh();
        return;
    }
    text_ += typed;
    textChanged();
}

void EditBox::setCompositionText(const std::string& text) {
    if (!editing_)
        return;
    // A composition is only shown behind the text and is not part of it. The input mode, the
    // capitals and the length limit apply once insertText commits it.
    std::string clean = utf8::sanitize(text);
    if (clean == composition_)
        return;
    composition_ = std::move(clean);
    refresh();
}

void EditBox::editKey(TextEditKey key) {
    if (!editing_)
        return;
    // The delegate is called from several cases and may release the box, while the return case
    // still needs it afterwards.
    RefPtr<EditBox> keep = this;
    switch (key) {
    case TextEditKey::kBackspace:
        // While the IME composes, the key edits the composition, not the text.
        if (composition_.empty() && utf8::popBack(text_))
            textChanged();
        break;
    case TextEditKey::kReturn:
        // Told while the box is still editing. If the delegate closes it here, the closeKeyboard
        // below does nothing.
        if (delegate_)
            delegate_->editBoxReturn(this);
        closeKeyboard();
        break;
    case TextEditKey::kEscape:
        closeKeyboard();
        break;
    default:
        // The caret stays at the end of the text.
        break;
    }
}

void EditBox::textInputLost() {
    closeKeyboard();
}

void EditBox::textChanged() {
    // Restarts the blink, so the caret stays visible while the user types.
    blinkTime_ = 0.f;
    refresh();
    if (delegate_) {
        RefPtr<EditBox> keep = this;
        delegate_->editBoxTextChanged(this, text_);
    }
}

void EditBox::blink(float dt) {
    blinkTime_ += dt;
    // One cycle lasts 1 second, with the caret shown in its first half: at 1.3 the remainder 0.3
    // shows it, at 1.7 the remainder 0.7 hides it.
    caret_->setVisible(editing_ && std::fmod(blinkTime_, 2 * kBlinkInterval) < kBlinkInterval);
}

// --- Drawing --------------------------------------------------------------------------------------------

void EditBox::refresh() {
    Size size = getContentSize();
    std::string shown = text_;
    if (inputFlag_ == InputFlag::kPassword) {
        // One bullet for each character rather than each byte, so the count matches what was
        // typed.
        shown.clear();
        for (size_t i = utf8::length(text_); i > 0; --i)
            shown += kBullet;
    }
    textLabel_->setString(shown);
    compositionLabel_->setString(composition_);
    bool empty = text_.empty() && composition_.empty();
    placeholderLabel_->setVisible(empty);
    textLabel_->setVisible(!empty);
    compositionLabel_->setVisible(!composition_.empty());

    // Measured only now, since the widths depend on the strings set above.
    float textW = textWidth(textLabel_.get()), compositionW = textWidth(compositionLabel_.get());
    // Leaves room for the caret after the text. With width 200 and padding 10, 178 is available; a
    // text 208 wide shifts by -30, starts at -20 and puts the caret at 188, so it ends at 190,
    // just at the right padding.
    float available = size.width - 2 * padding_ - kCaretWidth;
    // A long text slides left so that its end, where typing goes, stays in view.
    float shift = std::min(0.f, available - (textW + compositionW));
    float middle = size.height / 2;
    textLabel_->setPosition(padding_ + shift, middle);
    compositionLabel_->setPosition(padding_ + shift + textW, middle);
    placeholderLabel_->setPosition(padding_, middle);
    // Follows the font size but leaves at least 2 units above and below: in a field 30 high, a
    // font size of 24 asks for 27.6 and gets 26.
    float caretHeight = std::min(size.height - 4.f, fontSize_ * 1.15f);
    caret_->setContentSize(Size(kCaretWidth, caretHeight));
    caret_->setPosition(padding_ + shift + textW + compositionW, middle - caretHeight / 2);
    // Same rule as in blink, applied here so that opening, closing and typing show or hide the
    // caret without waiting for the timer.
    caret_->setVisible(editing_ && std::fmod(blinkTime_, 2 * kBlinkInterval) < kBlinkInterval);
}

void EditBox::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) {
    if (!isVisible())
        return;
    // The text never draws outside the field.
    visitClippedToBounds(renderer, parentToWorld, parentFlags);
}

} // namespace eng
