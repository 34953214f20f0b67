#pragma once

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace eng {} // namespace eng

namespace game {

// A text tab: a label over an optional nine-slice background. The selected tab shows its selected text
// colour; a pressed or focused tab shows the click background. With auto-select on, a release over the
// tab selects it before the callback runs. A red dot at the top right marks unread items.
class TextButton : public eng::Widget {
public:
    using Callback = std::function<void(TextButton*)>;

    // A tab of the given size showing `text`; an empty font name means the default bold font.
    static TextButton* create(const std::string& text, eng::Size size, float fontSize = 32.f,
                              const std::string& fontName = "");

    void setText(const std::string& text);
    const std::string& getText() const;
    void setTextColor(eng::Color4B normal, eng::Color4B selected);
    void setFontName(const std::string& fontName);
    void setFontSize(float size);
    // Nine-slice frames of the normal and the pressed look; empty names draw none.
    void setBackground(const std::string& normal, const std::string& click, const eng::Rect& capInsets = {});
    // Moves the label from the centre.
    void setTextOffset(eng::Vec2 offset);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setAutoSelect(bool autoSelect) { autoSelect_ = autoSelect; }
    // A focused tab shows its click background, as while pressed.
    void setFocused(bool focused);
    bool isFocused() const { return focused_; }
    void showRedPoint(bool show);
    bool isRedPointShown() const;
    void setCallBack(Callback callback) { callback_ = std::move(callback); }

    void setContentSize(eng::Size size) override;
    eng::Label* getLabel() const { return label_.get(); }

protected:
    TextButton() = default;
    bool init(const std::string& text, eng::Size size, float fontSize, const std::string& fontName);
    void onPressStateChanged(bool highlighted) override;

private:
    void setPressed(bool pressed);
    void updateLook();
    void layout();

    eng::RefPtr<eng::Label> label_;
    eng::RefPtr<eng::Scale9Sprite> background_;
    std::string normalBackground_;
    std::string clickBackground_;
    eng::Rect capInsets_;
    eng::RefPtr<eng::DrawNode> redPoint_;
    eng::Color4B normalColor_{0x8B, 0x9F, 0xBE, 255};
    eng::Color4B selectedColor_{0x30, 0xAA, 0xFF, 255};
    eng::Vec2 textOffset_;
    bool selected_ = false;
    bool autoSelect_ = false;
    bool focused_ = false;
    bool pressed_ = false;
    Callback callback_;
};

} // namespace game
