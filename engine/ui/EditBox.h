#pragma once

#include "engine/base/Color.h"
#include "engine/ui/TextInputClient.h"
#include "engine/ui/Widget.h"

#include <string>

namespace eng {

class EditBoxDelegate;
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Scale9Sprite;

// A single-line text field: an optional nine-slice background, the text (or the placeholder while there
// is none) left-aligned and vertically centred inside a padding, and a blinking caret after the
// text while editing. A tap focuses it; code can too (openKeyboard). While it has the focus, typed text
// arrives through TextInput: committed text is appended, the IME's composition shows underlined after
// it, Backspace removes the last character, Return tells the delegate and ends editing, Escape ends it,
// and a touch anywhere outside the field ends it.
//
// The maximum length counts characters (code points), so typing or setText never cuts a UTF-8 sequence.
// The input mode filters what may be typed (digits for numeric modes); line breaks and other control
// characters never enter the text. A text wider than the field scrolls so that its end stays visible.
// The caret always sits at the end of the text.
class EditBox : public Widget, public TextInputClient {
public:
    enum class InputMode { kAny, kEmailAddress, kNumeric, kPhoneNumber, kUrl, kDecimal, kSingleLine };
    enum class InputFlag {
        kNone,
        kPassword,
        kSensitive,
        kInitialCapsWord,
        kInitialCapsSentence,
        kInitialCapsAllCharacters
    };
    enum class ReturnType { kDefault, kDone, kSend, kSearch, kGo, kNext };

    static constexpr float kDefaultPadding = 8.f;

    // `background` may be null; it is sized to the field.
    static EditBox* create(Size size, Scale9Sprite* background = nullptr);

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }

    // A font name as Label::createWithSystemFont takes it ("" regular, a name with "bold", or a file).
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(Color4B color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(Color4B color);

    // At most `characters` characters; 0 or less for no limit. Text already longer is cut.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    // The kind of return key a touch keyboard shows; the desktop's Return key acts the same for all.
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }

    // Not owned; the delegate outlives the box or clears itself.
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Space between the field's left and right edges and the text.
    void setTextPadding(float padding);
    float getTextPadding() const { return padding_; }

    void setBackground(Scale9Sprite* background);
    Scale9Sprite* getBackground() const { return background_.get(); }

    // Starts editing (takes the focus and opens the platform's keyboard); nothing when already editing
    // or not in the running scene.
    void openKeyboard();
    // Ends editing.
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    // The IME text being composed.
    const std::string& getCompositionText() const { return composition_; }

    // What the field shows: the text (bullets for a password), or the placeholder.
    Label* getTextLabel() const { return textLabel_.get(); }
    Label* getPlaceholderLabel() const { return placeholderLabel_.get(); }

    // TextInputClient
    void insertText(const std::string& text) override;
    void setCompositionText(const std::string& text) override;
    void editKey(TextEditKey key) override;
    void textInputLost() override;

    void setContentSize(Size size) override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint32_t parentFlags) override;
    void onExit() override;

protected:
    EditBox() = default;
    ~EditBox() override;
    bool initWithSize(Size size, Scale9Sprite* background);

private:
    // The characters of `text` the input mode allows, control characters removed.
    std::string filtered(const std::string& text) const;
    std::string capitalised(const std::string& text) const;
    void textChanged();
    void refresh();
    void blink(float dt);
    Rect worldBox() const;

    std::string text_;
    std::string placeholder_;
    std::string composition_;
    std::string fontName_;
    float fontSize_ = 28.f;
    Color4B fontColor_{255, 255, 255, 255};
    std::string placeholderFontName_;
    float placeholderFontSize_ = 28.f;
    Color4B placeholderColor_{170, 170, 170, 255};
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::kSingleLine;
    InputFlag inputFlag_ = InputFlag::kNone;
    ReturnType returnType_ = ReturnType::kDefault;
    EditBoxDelegate* delegate_ = nullptr;
    bool editing_ = false;
    float blinkTime_ = 0.f;
    float padding_ = kDefaultPadding;

    RefPtr<Scale9Sprite> background_;
    RefPtr<Label> textLabel_;
    RefPtr<Label> compositionLabel_;
    RefPtr<Label> placeholderLabel_;
    RefPtr<LayerColor> caret_;
    RefPtr<EventListenerTouchOneByOne> outsideListener_;
};

} // namespace eng
