#pragma once

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/Widget.h"

#include <functional>
#include <string>

namespace game {

// The game's standard button: an optional nine-slice background (or a pair of plain background colours),
// an icon and a text, laid out vertically (icon above text) or horizontally (icon left of text) and
// centred in the button. Without a fixed size the button is as large as its icon and text need. It
// claims and swallows touches that begin on it and calls its callback when a press is released over it;
// inside a scroll view a drag that starts on it scrolls the view instead.
//
// Press feedback: the click background, click icon and click text colour replace the normal ones while
// pressed (or selected). A button with none of them dims to opacity 102 while pressed instead.
class KPQButton : public eng::Widget {
public:
    enum kTextAlign { kVertical = 0, kHorizontal = 1 };
    using Callback = std::function<void(KPQButton*)>;

    static constexpr uint8_t kPressedOpacity = 102;

    // With a non-empty icon name, the button shows that sprite frame.
    static KPQButton* create(const std::string& icon = "");

    // Sprite-frame names; an empty name removes the icon (or the click icon).
    void setIcon(const std::string& name);
    void setClickIcon(const std::string& name);
    // A nine-slice sprite frame; cap insets are the centre rectangle in the frame's pixels. An empty name
    // removes the background.
    void setBackground(const std::string& name, const eng::Rect& capInsets = {});
    void setClickBackground(const std::string& name);
    void setBackgroundFlippedX(bool flipped);
    // A plain background of the button's size in each state.
    void setBackgroundColor(eng::Color4B normal, eng::Color4B pressed);

    void setText(const std::string& text, float fontSize);
    void setText(const std::string& text, float fontSize, eng::Color4B color);
    void setText(const std::string& text);
    void setTextColor(eng::Color4B color);
    void setClickTextColor(eng::Color4B color);
    void setFontSize(float size);
    void enableBold();
    void enableUnderline();

    void setTextAlign(kTextAlign align);
    // The gap between icon and text (negative values overlap them).
    void setTextMargin(float points);
    // Added to the icon's laid-out position.
    void setIconOffset(eng::Vec2 offset);

    // A selected button shows its pressed look.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setCallBack(Callback callback) { callback_ = std::move(callback); }

    // The size icon and text need: horizontally their widths added (with the margin when both exist) by
    // the larger height; vertically the larger width by their heights added (with the margin).
    eng::Size getInstinctSize();
    // Fixes the size: the button no longer follows its icon and text.
    void setContentSize(eng::Size size) override;

    // Lays out when something changed since the last layout; forceLayout always does.
    void doLayout();
    void forceLayout();

    bool isPressed() const { return pressed_; }
    eng::Sprite* getIcon() const { return icon_.get(); }
    eng::Label* getLabel() const { return label_.get(); }
    eng::Scale9Sprite* getBackground() const { return background_.get(); }
    const std::string& getText() const;

protected:
    KPQButton() = default;
    bool init(const std::string& icon);
    void onPressStateChanged(bool highlighted) override;

private:
    void setPressed(bool pressed);
    // Shows the normal or the pressed look.
    void updateLook();
    eng::Label* ensureLabel();
    void markDirty();
    bool hasClickLook() const;
    eng::Size labelSize();

    eng::RefPtr<eng::Sprite> icon_;
    std::string iconName_;
    std::string clickIconName_;
    eng::RefPtr<eng::Scale9Sprite> background_;
    std::string backgroundName_;
    std::string clickBackgroundName_;
    eng::Rect capInsets_;
    bool backgroundFlippedX_ = false;
    eng::RefPtr<eng::LayerColor> colorBackground_;
    eng::Color4B normalBackgroundColor_;
    eng::Color4B pressedBackgroundColor_;
    eng::RefPtr<eng::Label> label_;
    eng::Color4B textColor_{255, 255, 255, 255};
    eng::Color4B clickTextColor_{255, 255, 255, 255};
    float fontSize_ = 24.f;
    bool bold_ = false;
    bool underline_ = false;
    kTextAlign textAlign_ = kVertical;
    float textMargin_ = 0.f;
    eng::Vec2 iconOffset_;
    bool selected_ = false;
    bool pressed_ = false;
    bool fixedSize_ = false;
    bool dirty_ = true;
    bool laying_ = false;
    Callback callback_;
};

} // namespace game
