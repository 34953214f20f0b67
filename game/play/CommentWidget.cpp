/*
 * Lays out one comment as a row whose height follows its wrapped text. The text label is therefore
 * made and measured first, and the separator, avatar, name and age are then placed down from the
 * resulting top edge.
 */
#include "game/play/CommentWidget.h"

#include "game/base/TextFormat.h"
#include "game/online/Comment.h"
#include "game/online/User.h"
#include "game/ui/Fonts.h"
#include "game/ui/Screen.h"
#include "game/ui/UrlSprite.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"

#include <algorithm>

namespace game {
namespace {

constexpr uint32_t kTextColor = 0xFF333333;
constexpr uint32_t kInfoColor = 0xFF8B9FBE;
constexpr uint32_t kSeparatorColor = 0xFFE3E3E3;
constexpr float kAvatarSide = 92.f;

} // namespace

CommentWidget* CommentWidget::create(Comment* comment) {
    auto* widget = new CommentWidget();
    if (!widget->init(comment)) {
        widget->release();
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool CommentWidget::init(Comment* comment) {
    // A null comment fails here, before anything is built, and create then returns null.
    if (!comment || !Node::init())
        return false;
    comment_ = comment;
    const float width = getScreenSize().width;

    // Labels draw their text as it is: player text cannot carry markup into the row.
    text_ = eng::Label::createWithSystemFont(comment->content, defaultFontName(), 28.f);
    text_->setTextColor(eng::Color4B::fromArgb(kTextColor));
    // The 176 is kTextLeft (136) plus a right margin of 40, the same margin the age label keeps.
    // The height of 0 leaves the label to grow with its lines.
    text_->setDimensions(width - 176.f, 0.f);
    text_->setAlignment(eng::TextHAlignment::kLeft);
    text_->setAnchorPoint({0.f, 0.f});
    text_->setPosition(kTextLeft, 40.f);
    addChild(text_.get());
    // A text 34 high gives a row of 142: the text fills 40 to 74 and the name is centred at 98,
    // which leaves the lower 40 as the gap to the next row.
    const float h = text_->getContentSize().height + kRowPadding;
    setContentSize({width, h});

    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kSeparatorColor), width, 1.f));
    // Positions the separator just added, so nothing may be added between these two lines.
    getChildren().back()->setPosition(0.f, h - 1.f);

    const eng::Vec2 avatarAt(74.f, h - 70.f);
    if (UrlSprite* face = UrlSprite::create({kAvatarSide, kAvatarSide})) {
        face->setPlaceHolder("avatar/kpq.png");
        if (comment->user)
            face->setUrl(comment->user->avatar);
        face->setPosition(avatarAt);
        addChild(face);
    }
    if (eng::Sprite* frame = eng::Sprite::createWithSpriteFrameName("avatar/comment.png")) {
        frame->setPosition(avatarAt);
        addChild(frame, 1);
    }

    // A comment without a user still gets its row, with an empty name and the placeholder picture.
    name_ = eng::Label::createWithSystemFont(comment->user ? comment->user->getDisplayName() : std::string(),
                                             defaultFontName(), 24.f);
    name_->setTextColor(eng::Color4B::fromArgb(kInfoColor));
    name_->setAnchorPoint({0.f, 0.5f});
    name_->setPosition(kTextLeft, h - 44.f);
    addChild(name_.get());

    age_ = eng::Label::createWithSystemFont(formatElapsedTime(comment->createdAt), defaultFontName(), 24.f);
    age_->setTextColor(eng::Color4B::fromArgb(kInfoColor));
    age_->setAnchorPoint({1.f, 0.5f});
    age_->setPosition(width - 40.f, h - 44.f);
    addChild(age_.get());
    return true;
}

} // namespace game
