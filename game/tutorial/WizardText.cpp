/*
 * Sizes a panel from its text: the label is created, wrapped if it is too wide and measured, and
 * the panel then takes that size plus the padding. This happens once, in init(), so a later change
 * to the label does not resize the panel.
 */
#include "game/tutorial/WizardText.h"

#include "engine/nodes/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/ui/Fonts.h"

namespace game {

WizardText* WizardText::create(const std::string& text) {
    auto* panel = new WizardText();
    if (!panel->init(text)) {
        panel->release();
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

bool WizardText::init(const std::string& text) {
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance().getSpriteFrameByName("wizard/text_bg.png");
    if (!frame || !initWithFrame(frame, eng::Rect(20.f, 20.f, 10.f, 10.f)))
        return false;
    setCascadeOpacityEnabled(true);
    label_ = eng::Label::createWithTTF(text, defaultBoldFontName(), kFontSize);
    if (!label_)
        return false;
    label_->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
    label_->setAlignment(eng::TextHAlignment::kCenter);
    // Narrower text keeps its natural width: a 200-point line gives a panel of 200 + 96 = 296
    // points.
    if (label_->getContentSize().width > kWrapWidth)
        label_->setWidth(kWrapWidth);
    const eng::Size inner = label_->getContentSize();
    setContentSize({inner.width + kPadX, inner.height + kPadY});
    label_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(label_, 1);
    return true;
}

} // namespace game
