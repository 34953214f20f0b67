/*
 * Builds a tappable card for one user: an avatar, a name shrunk to fit and two counters, all
 * placed by fixed offsets from the card's size. The card holds a reference to its user, and the
 * tap handler reaches that user through the button it is given, so it captures nothing.
 */
#include "game/gallery/RecommendationCard.h"

#include "game/base/Sounds.h"
#include "game/base/TextFormat.h"
#include "game/online/User.h"
#include "game/social/SocialEntry.h"
#include "game/ui/RoundUrlSprite.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace game {

RecommendationCard* RecommendationCard::create(User* user) {
    auto* card = new RecommendationCard();
    if (!card->initWithUser(user)) {
        card->release();
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool RecommendationCard::initWithUser(User* user) {
    // A null user makes create return null, and PopularHeaderView then skips the card.
    if (!user || !KPQButton::init(""))
        return false;
    user_ = user;
    setBackground("pack/card_bg.png", {30, 30, 20, 20});
    setContentSize({kWidth, kHeight});
    auto* avatar = RoundUrlSprite::create({110, 110});
    avatar->setPlaceHolder("avatar/default.png");
    avatar->setBorderRes("avatar/ring.png");
    avatar->setBorderWidth(4);
    avatar->displayUrl(user->avatar);
    avatar->setPosition(kWidth / 2, kHeight - 80);
    addChild(avatar, 1);
    auto* name = eng::Label::createWithSystemFont(user->getDisplayName(), "bold", 24.f);
    name->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(kWidth / 2, 80);
    // Leaves 12 free on each side, so a name may be 176 wide; one of 220 is scaled by 0.8.
    if (name->getContentSize().width > kWidth - 24)
        name->setScale((kWidth - 24) / name->getContentSize().width);
    addChild(name, 1);
    struct Count {
        const char* icon;
        int value;
        float x;
    };
    // x is where the number begins, with the icon placed 18 to its left: numbers at 52 and 140,
    // icons at 34 and 122.
    for (Count c : {Count{"friend/ic_create.png", user->createdCount, kWidth / 2 - 48},
                    Count{"friend/ic_like.png", user->likeCount, kWidth / 2 + 40}}) {
        if (auto* icon = eng::Sprite::createWithSpriteFrameName(c.icon)) {
            icon->setPosition(c.x - 18, 36);
            addChild(icon, 1);
        }
        auto* value = eng::Label::createWithSystemFont(formatNumber(c.value), "", 20.f);
        value->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE));
        value->setAnchorPoint({0.f, 0.5f});
        value->setPosition(c.x, 36);
        addChild(value, 1);
    }
    setCallBack([](KPQButton* button) {
        Sounds::playEffect(Sounds::kClick);
        // The cast relies on the callback receiving the very card it was set on.
        openUserProfile(static_cast<RecommendationCard*>(button)->getUser());
    });
    return true;
}

} // namespace game
