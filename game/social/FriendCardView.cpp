/*
 * Assembles one person's card in a single pass, from the avatar at the top to the follow button at
 * the bottom. The counts and the mark are read once, at creation, so a later change needs a new
 * card. The card is itself a button that opens the profile, while the follow button inside it
 * handles its own taps.
 */
#include "game/social/FriendCardView.h"

#include "game/base/Sounds.h"
#include "game/base/TextFormat.h"
#include "game/online/FriendManager.h"
#include "game/online/User.h"
#include "game/social/FollowButton.h"
#include "game/social/SocialEntry.h"
#include "game/ui/RoundUrlSprite.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace game {

FriendCardView* FriendCardView::create(User* user, bool isNewFan) {
    auto* card = new FriendCardView();
    if (!card->initWithUser(user, isNewFan)) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool FriendCardView::initWithUser(User* user, bool isNewFan) {
    // A null user ends creation here, so the lines below read the user without checking.
    if (!user || !KPQButton::init(""))
        return false;
    user_ = user;
    setBackground("pack/card_bg.png", {30, 30, 20, 20});
    setContentSize(size());

    auto* avatar = RoundUrlSprite::create({130, 130});
    avatar->setPlaceHolder("avatar/default.png");
    avatar->setBorderRes("avatar/ring.png");
    avatar->setBorderWidth(5);
    avatar->displayUrl(user->avatar);
    avatar->setPosition(kWidth / 2, kHeight - 100);
    addChild(avatar, 1);

    name_ = eng::Label::createWithSystemFont(user->getDisplayName(), "bold", 28.f);
    name_->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    name_->setAnchorPoint({0.5f, 0.5f});
    name_->setPosition(kWidth / 2, 150);
    // Long names shrink to fit 300, which leaves 20 on each side: a name 400 wide is scaled by
    // 0.75. Shorter names keep their size.
    if (name_->getContentSize().width > kWidth - 40)
        name_->setScale((kWidth - 40) / name_->getContentSize().width);
    addChild(name_, 1);

    struct Count {
        const char* icon;
        int value;
        float x;
    };
    // The two numbers start at x 100 and 200, with their icons centred 18 to the left. A missing
    // icon leaves its number in place.
    for (Count c : {Count{"friend/ic_create.png", user->createdCount, kWidth / 2 - 70},
                    Count{"friend/ic_like.png", user->likeCount, kWidth / 2 + 30}}) {
        if (auto* icon = eng::Sprite::createWithSpriteFrameName(c.icon)) {
            icon->setPosition(c.x - 18, 106);
            addChild(icon, 1);
        }
        auto* value = eng::Label::createWithSystemFont(formatNumber(c.value), "", 22.f);
        value->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE));
        value->setAnchorPoint({0.f, 0.5f});
        value->setPosition(c.x, 106);
        addChild(value, 1);
    }

    // Levels made since the last visit, or a new fan.
    const int fresh = FriendManager::getInstance().getNewCreationCount(user);
    // Being a new fan takes precedence: a new fan who is also followed and has 3 fresh levels gets
    // "NEW", not "+3". Fresh levels count just for people the player follows.
    if (isNewFan || (user->isFollowing() && fresh > 0)) {
        auto* mark = eng::Scale9Sprite::createWithSpriteFrameName("friend/new_bg.png", {18, 18, 4, 4});
        if (mark) {
            mark->setContentSize({isNewFan ? 80.f : 56.f, 40});
            mark->setAnchorPoint({0.5f, 0.5f});
            mark->setPosition(kWidth - 56, kHeight - 36);
            auto* text = eng::Label::createWithSystemFont(isNewFan ? "NEW" : "+" + std::to_string(fresh), "bold", 22.f);
            text->setTextColor(eng::Color4B::fromArgb(0xFFFFFFFF));
            text->setAnchorPoint({0.5f, 0.5f});
            text->setPosition(mark->getContentSize().width / 2, 21);
            mark->addChild(text);
            addChild(mark, 2);
            newMark_ = mark;
        }
    }

    follow_ = FollowButton::create(user);
    follow_->setPosition(kWidth / 2, 50);
    addChild(follow_, 2);

    // The card is taken from the button passed in, so the callback captures nothing and holds no
    // reference to its own card. The cast is valid because this callback is set on the card
    // itself.
    setCallBack([](KPQButton* button) {
        Sounds::playEffect(Sounds::kClick);
        openUserProfile(static_cast<FriendCardView*>(button)->getUser());
    });
    return true;
}

} // namespace game
