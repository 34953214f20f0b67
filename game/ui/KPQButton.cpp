/*
 * Builds a button from up to four child nodes, made when first needed: a plain colour layer at z
 * order -2, a nine-slice background at -1, an icon at 1 and a text at 2. Setters store their value
 * and then call updateLook, which picks frames, colours and opacity, or markDirty, which sizes the
 * button and places the children at once, or both. A touch comes in along two paths:
 * onPressStateChanged changes the look, and the click listener set in init runs the callback.
 */
#include "game/ui/KPQButton.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ui/Fonts.h"

#include <algorithm>

namespace game {

namespace {

// The frame, or null (the cache logs the first miss of each name) for a missing or empty name.
eng::SpriteFrame* frameNamed(const std::string& name) {
    return name.empty() ? nullptr : eng::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
}

} // namespace

// Returns null when init fails, after releasing the new object. On success the button is
// autoreleased, so the caller must add it to a parent or retain it to keep it.
KPQButton* KPQButton::create(const std::string& icon) {
    auto* button = new KPQButton();
    if (!button->init(icon)) {
        button->release();
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool KPQButton::init(const std::string& icon) {
    if (!Widget::init())
        return false;
    // The dimmed press look sets the opacity of the button node itself; cascading is what carries
    // it to the icon, text and backgrounds.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setTouchEnabled(true);
    addClickEventListener([this](eng::Widget*) {
        // The call goes through a local copy, so a callback that replaces callback_ or frees the
        // button does not destroy the function while it runs.
        if (Callback callback = callback_)
            callback(this);
    });
    if (!icon.empty())
        setIcon(icon);
    // dirty_ starts out true, so a button made without an icon gets its first layout here; after
    // setIcon has laid it out, this does nothing.
    doLayout();
    return true;
}

// --- Icon and background --------------------------------------------------------------------------------

void KPQButton::setIcon(const std::string& name) {
    // The same name is skipped only if its icon exists or the name is empty. A name whose frame
    // was not found earlier is looked up again.
    if (name == iconName_ && (icon_ || name.empty()))
        return;
    iconName_ = name;
    eng::SpriteFrame* frame = frameNamed(name);
    if (!frame) {
        // A name without a frame takes the icon away just as an empty name does.
        if (icon_)
            removeChild(icon_.get());
        icon_ = nullptr;
    } else if (!icon_) {
        icon_ = eng::Sprite::createWithSpriteFrame(frame);
        addChild(icon_.get(), 1);
    } else {
        icon_->setSpriteFrame(frame);
    }
    // The normal frame has just been set; if the button is down, this puts the click icon back
    // over it.
    updateLook();
    markDirty();
}

void KPQButton::setClickIcon(const std::string& name) {
    clickIconName_ = name;
    updateLook();
}

void KPQButton::setBackground(const std::string& name, const eng::Rect& capInsets) {
    backgroundName_ = name;
    capInsets_ = capInsets;
    // The sprite is made anew rather than given another frame, because the cap insets are passed
    // at creation. The stored flip is applied again, so setBackgroundFlippedX may be called before
    // or after this.
    if (background_)
        removeChild(background_.get());
    background_ = nullptr;
    if (eng::SpriteFrame* frame = frameNamed(name)) {
        background_ = eng::Scale9Sprite::createWithSpriteFrame(frame, capInsets);
        background_->setFlippedX(backgroundFlippedX_);
        addChild(background_.get(), -1);
    }
    updateLook();
    markDirty();
}

void KPQButton::setClickBackground(const std::string& name) {
    clickBackgroundName_ = name;
    updateLook();
}

void KPQButton::setBackgroundFlippedX(bool flipped) {
    backgroundFlippedX_ = flipped;
    if (background_)
        background_->setFlippedX(flipped);
}

void KPQButton::setBackgroundColor(eng::Color4B normal, eng::Color4B pressed) {
    normalBackgroundColor_ = normal;
    pressedBackgroundColor_ = pressed;
    // The layer is made once; later calls change just the two colours. Its size here is
    // provisional, as forceLayout fits it to the button.
    if (!colorBackground_) {
        colorBackground_ = eng::LayerColor::create(normal, getContentSize().width, getContentSize().height);
        addChild(colorBackground_.get(), -2);
    }
    updateLook();
    markDirty();
}

// --- Text -----------------------------------------------------------------------------------------------

eng::Label* KPQButton::ensureLabel() {
    // The label is made on first use with the font size, bold and underline stored so far, so
    // those setters work before there is a text. The text colour is left to updateLook.
    if (!label_) {
        label_ = eng::Label::createWithTTF("", bold_ ? defaultBoldFontName() : defaultFontName(), fontSize_);
        label_->setAnchorPoint({0.5f, 0.5f});
        label_->setAlignment(eng::TextHAlignment::kCenter, eng::TextVAlignment::kCenter);
        label_->enableUnderline(underline_);
        addChild(label_.get(), 2);
    }
    return label_.get();
}

const std::string& KPQButton::getText() const {
    // The method returns a reference, so the empty result needs an object that outlives the call.
    static const std::string empty;
    return label_ ? label_->getString() : empty;
}

void KPQButton::setText(const std::string& text) {
    // An empty text makes no label, but an existing label must still be cleared.
    if (text.empty() && !label_)
        return;
    ensureLabel()->setString(text);
    updateLook();
    markDirty();
}

void KPQButton::setText(const std::string& text, float fontSize) {
    fontSize_ = fontSize;
    // The size is set before the text, so the layout that setText starts measures the new text at
    // its new size. Unlike the plain overload, this one makes a label even for an empty text.
    ensureLabel()->setFontSize(fontSize);
    setText(text);
}

void KPQButton::setText(const std::string& text, float fontSize, eng::Color4B color) {
    // A new normal colour that equals the click colour leaves no click colour (the dimmed press look).
    if (clickTextColor_ == textColor_)
        clickTextColor_ = color;
    textColor_ = color;
    setText(text, fontSize);
}

void KPQButton::setTextColor(eng::Color4B color) {
    // While both colours are equal, the click colour follows the normal one. From white and white,
    // setting black gives black and black, so hasClickLook stays false and a press dims; a click
    // colour that was set to red stays red.
    if (clickTextColor_ == textColor_)
        clickTextColor_ = color;
    textColor_ = color;
    updateLook();
}

void KPQButton::setClickTextColor(eng::Color4B color) {
    clickTextColor_ = color;
    updateLook();
}

void KPQButton::setFontSize(float size) {
    // Without a label the size is just kept for ensureLabel.
    fontSize_ = size;
    if (label_) {
        label_->setFontSize(size);
        markDirty();
    }
}

void KPQButton::enableBold() {
    bold_ = true;
    if (label_) {
        label_->setFontFile(defaultBoldFontName());
        markDirty();
    }
}

void KPQButton::enableUnderline() {
    underline_ = true;
    if (label_) {
        label_->enableUnderline(true);
        markDirty();
    }
}

// --- Layout ---------------------------------------------------------------------------------------------

void KPQButton::setTextAlign(kTextAlign align) {
    textAlign_ = align;
    markDirty();
}

void KPQButton::setTextMargin(float points) {
    textMargin_ = points;
    markDirty();
}

void KPQButton::setIconOffset(eng::Vec2 offset) {
    iconOffset_ = offset;
    markDirty();
}

eng::Size KPQButton::labelSize() {
    // A cleared label counts as no text: it takes no room and brings no margin.
    if (!label_ || label_->getString().empty())
        return {};
    // Brings the label up to date first, so a string or font changed just before is what gets
    // measured.
    label_->updateContent();
    return label_->getContentSize();
}

// With an icon of 40 by 40, a text of 100 by 30 and a margin of 10, the result is 150 by 40
// horizontally and 100 by 80 vertically. If either part has no width, the margin drops out.
eng::Size KPQButton::getInstinctSize() {
    eng::Size iconSize = icon_ ? icon_->getBoundingBox().size : eng::Size();
    eng::Size textSize = labelSize();
    bool both = iconSize.width > 0.f && textSize.width > 0.f;
    float margin = both ? textMargin_ : 0.f;
    if (textAlign_ == kHorizontal)
        return {iconSize.width + textSize.width + margin, std::max(iconSize.height, textSize.height)};
    return {std::max(iconSize.width, textSize.width), iconSize.height + textSize.height + margin};
}

void KPQButton::setContentSize(eng::Size size) {
    // Once set, fixedSize_ is not cleared again. The laying_ checks keep a call that arrives while
    // forceLayout sizes the button from fixing the size or starting another layout.
    if (!laying_)
        fixedSize_ = true;
    Node::setContentSize(size);
    if (!laying_)
        markDirty();
}

void KPQButton::markDirty() {
    dirty_ = true;
    // Laid out at once: callers place the button by its size right after setting it up.
    doLayout();
}

void KPQButton::doLayout() {
    if (dirty_)
        forceLayout();
}

void KPQButton::forceLayout() {
    dirty_ = false;
    laying_ = true;
    // The button's own size is settled first, since the positions below are worked out from it.
    // The call to Node's version bypasses the override, which would fix the size.
    if (!fixedSize_)
        Node::setContentSize(getInstinctSize());
    laying_ = false;

    eng::Size size = getContentSize();
    eng::Size iconSize = icon_ ? icon_->getBoundingBox().size : eng::Size();
    eng::Size textSize = labelSize();
    bool both = iconSize.width > 0.f && textSize.width > 0.f;
    float margin = both ? textMargin_ : 0.f;
    eng::Vec2 iconCentre;
    eng::Vec2 textCentre;
    if (textAlign_ == kHorizontal) {
        // Icon, margin and text are centred as one block. In a width of 200 with an icon of 40, a
        // margin of 10 and a text of 100, left is 25, the icon's centre 45 and the text's centre
        // 125. If the block is wider than the button, left is negative and it overhangs both sides
        // equally.
        float left = (size.width - (iconSize.width + margin + textSize.width)) * 0.5f;
        iconCentre = {left + iconSize.width * 0.5f, size.height * 0.5f};
        textCentre = {left + iconSize.width + margin + textSize.width * 0.5f, size.height * 0.5f};
    } else {
        // y grows upwards, so top is the block's upper edge. In a height of 100 with an icon of
        // 40, a margin of 10 and a text of 30, top is 90, the icon's centre 70 and the text's
        // centre 25.
        float top = (size.height + (iconSize.height + margin + textSize.height)) * 0.5f;
        iconCentre = {size.width * 0.5f, top - iconSize.height * 0.5f};
        textCentre = {size.width * 0.5f, top - iconSize.height - margin - textSize.height * 0.5f};
    }
    if (icon_) {
        icon_->setAnchorPoint({0.5f, 0.5f});
        // The offset moves the icon alone; neither the text nor the button's size takes account of
        // it.
        icon_->setPosition(iconCentre + iconOffset_);
    }
    if (label_)
        label_->setPosition(textCentre);
    if (background_) {
        background_->setAnchorPoint({0.5f, 0.5f});
        background_->setPreferredSize(size);
        background_->setPosition(size.width * 0.5f, size.height * 0.5f);
    }
    if (colorBackground_) {
        // With the anchor ignored, position (0, 0) puts the layer's lower left corner on the
        // button's.
        colorBackground_->setIgnoreAnchorPointForPosition(true);
        colorBackground_->setContentSize(size);
        colorBackground_->setPosition(0.f, 0.f);
    }
}

// --- Press state ----------------------------------------------------------------------------------------

void KPQButton::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    updateLook();
}

bool KPQButton::hasClickLook() const {
    // The plain background colours do not count here: a button with no other click look changes to
    // its pressed colour and dims as well.
    return !clickBackgroundName_.empty() || !clickIconName_.empty() || clickTextColor_ != textColor_;
}

void KPQButton::setPressed(bool pressed) {
    if (pressed_ == pressed)
        return;
    pressed_ = pressed;
    updateLook();
}

// Works out the whole look afresh from the stored names, colours and flags, so setters can call it
// in any order. It does not lay out: a press leaves sizes and positions alone.
void KPQButton::updateLook() {
    bool down = pressed_ || selected_;
    if (background_) {
        const std::string& name =
            down && !clickBackgroundName_.empty() ? clickBackgroundName_ : backgroundName_;
        // If the wanted frame is missing, the one on show stays.
        if (eng::SpriteFrame* frame = frameNamed(name))
            background_->setSpriteFrame(frame);
    }
    if (icon_) {
        const std::string& name = down && !clickIconName_.empty() ? clickIconName_ : iconName_;
        if (eng::SpriteFrame* frame = frameNamed(name))
            icon_->setSpriteFrame(frame);
    }
    if (label_)
        label_->setTextColor(down ? clickTextColor_ : textColor_);
    if (colorBackground_) {
        eng::Color4B colour = down ? pressedBackgroundColor_ : normalBackgroundColor_;
        colorBackground_->setColor(colour.rgb());
        colorBackground_->setOpacity(colour.a);
    }
    // Each call writes the button's opacity, 102 or 255, over whatever a caller had set.
    setOpacity(down && !hasClickLook() ? kPressedOpacity : 255);
}

void KPQButton::onPressStateChanged(bool highlighted) {
    // Kept apart from selected_, so a selected button keeps its pressed look after the touch ends.
    setPressed(highlighted);
}

} // namespace game
