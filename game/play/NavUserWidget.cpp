/*
 * Lays out a player's avatar and name in one pressable row and opens the profile on a press.
 * init() reads the user once, so a later change of name or picture does not show in an existing
 * widget. The name is measured before the widget takes its size, which therefore depends on the
 * text.
 */
#include "game/play/NavUserWidget.h"

#include "game/base/Sounds.h"
#include "game/online/User.h"
#include "game/social/SocialEntry.h"
#include "game/ui/Fonts.h"
#include "game/ui/UrlSprite.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

namespace game {
namespace {

constexpr uint32_t kDarkName = 0xFF333333;
constexpr float kGap = 14.f;
constexpr float kNameSize = 28.f;

} // namespace

NavUserWidget* NavUserWidget::create(User* user, int style) {
    auto* widget = new NavUserWidget();
    if (!widget->init(user, style)) {
        widget->release();
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool NavUserWidget::init(User* user, int style) {
    if (!user || !KPQButton::init(""))
        return false;
    user_ = user;
    setCascadeOpacityEnabled(true);

    // The avatar: the player's picture (the game's face until it has arrived) under the round frame.
    const float half = kAvatarSide / 2;
    if (UrlSprite* face = UrlSprite::create({kAvatarSide, kAvatarSide})) {
        face->setPlaceHolder("avatar/kpq.png");
        face->setUrl(user->avatar);
        face->setPosition(half, half);
        addChild(face);
    }
    if (eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("avatar/comment.png")) {
        // Fits the frame to the avatar whatever its image size: a frame 80 wide is scaled by 64 /
        // 80 = 0.8. The lower bound of 1 prevents a division by zero.
        frame->setScale(kAvatarSide / std::max(1.f, frame->getContentSize().width));
        frame->setPosition(half, half);
        addChild(frame, 1);
    }
    name_ = eng::Label::createWithSystemFont(user->getDisplayName(), defaultBoldFontName(), kNameSize);
    name_->setTextColor(style == 1 ? eng::Color4B(255, 255, 255, 255) : eng::Color4B::fromArgb(kDarkName));
    name_->setAnchorPoint({0.f, 0.5f});
    // With no fixed box the label has its natural width, which the next test needs. Only a name
    // wider than 300 points gets a box, 300 by 39.2, and shrinks into it; shorter names keep their
    // full size.
    name_->setDimensions(0.f, 0.f);
    if (name_->getContentSize().width > kMaxNameWidth) {
        name_->setDimensions(kMaxNameWidth, kNameSize * 1.4f);
        name_->setOverflow(eng::Label::Overflow::kShrink);
    }
    name_->setPosition(kAvatarSide + kGap, half);
    addChild(name_.get());
    // A name 100 wide gives 64 + 14 + 100 = 178 by 64 points.
    setContentSize({kAvatarSide + kGap + name_->getContentSize().width, kAvatarSide});
    setCallBack([this](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        openUserProfile(user_.get());
    });
    return true;
}

} // namespace game
