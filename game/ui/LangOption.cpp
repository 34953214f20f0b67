/*
 * Builds a tappable language row from a name label, a selector sprite and a grey rule. The row
 * does not choose itself: its owner listens for the click and calls setSelected on the rows, using
 * getLanguage to tell them apart.
 */
#include "game/ui/LangOption.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "game/ui/Fonts.h"

namespace game {

namespace {

constexpr float kFontSize = 48.f;
constexpr float kSidePadding = 20.f;
constexpr eng::Color4B kNameColor{0, 0, 0, 255};
constexpr eng::Color4B kRuleColor{0xD1, 0xD1, 0xD1, 0xFF};

} // namespace

LangOption* LangOption::create(const std::string& name, int language) {
    auto* option = new LangOption();
    if (!option->init(name, language)) {
        option->release();
        return nullptr;
    }
    option->autorelease();
    return option;
}

bool LangOption::init(const std::string& name, int language) {
    if (!Widget::init())
        return false;
    language_ = language;
    setContentSize({kWidth, kHeight});
    // Needed for the click listener that the dialog adds to the row.
    setTouchEnabled(true);

    eng::Label* label = eng::Label::createWithTTF(name, defaultBoldFontName(), kFontSize);
    label->setTextColor(kNameColor);
    // Anchored at its left middle, so the name starts 20 points in, whatever its length.
    label->setAnchorPoint({0.f, 0.5f});
    label->setPosition(kSidePadding, kHeight * 0.5f);
    addChild(label);

    selector_ = eng::Sprite::createWithSpriteFrameName("avatar/selector.png");
    if (selector_) {
        // Leaves the same 20 points free at the right: a mark 40 wide is centred at 604 - 20 - 20
        // = 564.
        selector_->setPosition(kWidth - kSidePadding - selector_->getContentSize().width * 0.5f,
                               kHeight * 0.5f);
        selector_->setVisible(false);
        addChild(selector_);
    }
    addChild(eng::LayerColor::create(kRuleColor, kWidth, 2.f));
    return true;
}

void LangOption::setSelected(bool selected) {
    // Without the selector image the row still shows and can be tapped, but it carries no mark and
    // isSelected stays false.
    if (selector_)
        selector_->setVisible(selected);
}

bool LangOption::isSelected() const {
    // The sprite's visibility is itself the state; there is no separate flag to keep in step.
    return selector_ && selector_->isVisible();
}

} // namespace game
