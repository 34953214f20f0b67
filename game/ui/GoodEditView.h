#pragma once

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/nodes/Label.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"

#include <string>

namespace game {

// The game's single-line text field, anchored at its centre: a rounded frame around an edit box with
// the text in the bold game font. With a maximum length it shows a "used/maximum" counter at the lower
// right that follows every change of the text.
class GoodEditView : public eng::Node, public eng::EditBoxDelegate {
public:
    static constexpr eng::Color4B kTextColor{0xA4, 0xB3, 0xD7, 0xFF};
    static constexpr float kFontSize = 28.f;
    static constexpr float kPlaceholderFontSize = 24.f;
    static constexpr float kCounterFontSize = 18.f;
    static constexpr float kCounterInset = 8.f;
    // Between the frame's sides and the text.
    static constexpr float kTextPadding = 22.f;

    static GoodEditView* create(eng::Size size);

    // A nine-slice sprite frame drawn behind the text, of the field's size.
    void setBackground(const std::string& frameName, const eng::Rect& capInsets);
    void setPlaceHolder(const std::string& text);
    void setText(const std::string& text);
    const std::string& getText() const;
    void setTextColor(eng::Color4B color);
    void setFontSize(float size);
    void setFontName(const std::string& fontName);
    void setInputMode(eng::EditBox::InputMode mode);
    void openKeyboard();
    // At most `characters` characters, with the counter; 0 or less removes both.
    void setMaxLength(int characters);

    // Told of the field's events (not owned).
    void setDelegate(eng::EditBoxDelegate* delegate) { delegate_ = delegate; }
    eng::EditBox* getEditBox() const { return editBox_.get(); }
    // The counter, or null without a maximum length.
    eng::Label* getCounter() const { return counter_.get(); }

    // EditBoxDelegate: passed on to the delegate; text changes refresh the counter.
    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;

protected:
    GoodEditView() = default;
    bool init(eng::Size size);

private:
    void refreshCounter();

    eng::RefPtr<eng::EditBox> editBox_;
    eng::RefPtr<eng::Label> counter_;
    eng::EditBoxDelegate* delegate_ = nullptr;
};

} // namespace game
