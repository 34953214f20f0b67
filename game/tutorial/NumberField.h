#pragma once

#include "engine/base/RefPtr.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"

#include <functional>
#include <string>

namespace game {

// A field for one whole number: a nine-slice frame holding a numeric edit box centred in it, a little
// smaller than the frame. The frame shows the state: at rest, focused (while the box is being typed in)
// or in error (until the field is focused or typed in again); the field keeps its size in all three.
class NumberField : public eng::Scale9Sprite, public eng::EditBoxDelegate {
public:
    static constexpr const char* kNormalFrame = "common/num_input_nor.png";
    static constexpr const char* kFocusFrame = "common/num_input_focus.png";
    static constexpr const char* kErrorFrame = "common/num_input_error.png";
    static constexpr float kFontSize = 40.f;
    static constexpr uint32_t kTextColor = 0xFF333333;
    static constexpr uint32_t kPlaceholderColor = 0xFFA4B2D5;
    // Between the frame's edges and the edit box.
    static constexpr float kInset = 12.f;

    enum class Look { kNormal, kFocused, kError };
    using Callback = std::function<void(NumberField*)>;

    static NumberField* create(eng::Size size);

    void setPlaceHolder(const std::string& text);
    // At most this many digits (0: no limit).
    void setMaxLength(int digits);
    // Takes the focus and opens the keyboard.
    void requestFocus();
    // The error frame, until the field is focused or changed again.
    void showError();
    void setFocused(bool focused);
    Look getLook() const { return look_; }

    // The text read as a decimal integer: 0 when it is empty, holds anything but digits (spaces around
    // them aside) or does not fit an int.
    int getValue() const;
    static int parseValue(const std::string& text);
    const std::string& getText() const;
    void setText(const std::string& text);

    // Any change of the text by typing; the return key.
    void setValueChangedCallback(Callback callback) { valueChanged_ = std::move(callback); }
    void setReturnCallback(Callback callback) { return_ = std::move(callback); }

    eng::EditBox* getEditBox() const { return editBox_.get(); }

    // EditBoxDelegate
    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;

protected:
    NumberField() = default;
    ~NumberField() override;
    bool init(eng::Size size);

private:
    void setLook(Look look);

    eng::RefPtr<eng::EditBox> editBox_;
    Look look_ = Look::kNormal;
    Callback valueChanged_;
    Callback return_;
};

} // namespace game
