/*
 * Lays out a one-row invitation card: an icon on the left, two lines of text in the middle and a
 * button on the right that starts the invitation through the AccountManager. Everything is placed
 * once from the width given at creation, so a different width needs a new header.
 */
#include "game/social/InviteHeader.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/online/AccountManager.h"
#include "game/ui/KPQButton.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

namespace game {
namespace {

constexpr int kTitleText = 92;  // "INVITE YOUR FRIENDS"
constexpr int kLineText = 93;   // "LET'S PLAY TOGETHER!"
constexpr int kButtonText = 94; // "INVITE"
constexpr float kButtonWidth = 170.f;
constexpr float kButtonHeight = 72.f;

eng::Label* text(eng::Node* parent, const std::string& value, bool bold, float size, uint32_t color, float y,
                 float maxWidth) {
    auto* label = eng::Label::createWithSystemFont(value, bold ? "bold" : "", size);
    label->setTextColor(eng::Color4B::fromArgb(color));
    label->setAnchorPoint({0.f, 0.5f});
    label->setPosition(150.f, y);
    const float width = label->getContentSize().width;
    // Text that is too wide is scaled down, never up: a line of 425 in a space of 340 gets 0.8.
    // The anchor on the left edge keeps both lines starting at x 150 whatever their scale.
    if (width > maxWidth)
        label->setScale(maxWidth / width);
    parent->addChild(label, 1);
    return label;
}

} // namespace

InviteHeader* InviteHeader::create(float width) {
    auto* header = new InviteHeader();
    if (!header->initWithWidth(width)) {
        header->release();
        return nullptr;
    }
    header->autorelease();
    return header;
}

bool InviteHeader::initWithWidth(float width) {
    if (!Node::init())
        return false;
    // The parameter itself is capped, so the card, the text space and the button below all use the
    // limited width.
    width = std::min(width, kMaxWidth);
    setContentSize({width, kHeight});
    setAnchorPoint({0.5f, 0.5f});
    if (auto* card = eng::Scale9Sprite::createWithSpriteFrameName("pack/card_bg.png", {30, 30, 20, 20})) {
        card->setContentSize({width, kHeight});
        card->setAnchorPoint({0.f, 0.f});
        addChild(card);
    }
    if (auto* icon = eng::Sprite::createWithSpriteFrameName("friend/invite.png")) {
        icon->setPosition(80.f, kHeight / 2);
        addChild(icon, 1);
    }
    // A header 700 wide leaves 340 for text, which then ends at 490. The button starts at 700 - 24
    // - 170 = 506, so at least 16 stays free between them.
    const float textWidth = width - 150.f - kButtonWidth - 40.f;
    text(this, L_STR(kTitleText), true, 28.f, 0xFF5C6E8F, kHeight / 2 + 20, textWidth);
    text(this, L_STR(kLineText), false, 22.f, 0xFF8B9FBD, kHeight / 2 - 22, textWidth);

    button_ = KPQButton::create();
    button_->setBackground("btn/bg_blue.png", {30.f, 30.f, 4.f, 4.f});
    button_->setContentSize({kButtonWidth, kButtonHeight});
    button_->setText(L_STR(kButtonText), 28.f);
    button_->enableBold();
    button_->setPosition(width - 24.f - kButtonWidth / 2, kHeight / 2);
    button_->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        AccountManager::getInstance()->inviteFriend();
    });
    addChild(button_, 1);
    return true;
}

} // namespace game
