/*
 * Builds a user's profile page and the history entry that can rebuild it. The create function
 * hands the user to initWithUser, which lays out the page from the top down: bar, header band,
 * then a level gallery in the height that remains. getState wraps the same user in a state object,
 * whose restore goes through create again, so a restored page is built anew from the user instead
 * of being kept.
 */
#include "game/social/UserProfileScene.h"

#include "game/base/TextFormat.h"
#include "game/gallery/GalleryEntry.h"
#include "game/online/User.h"
#include "game/social/FollowButton.h"
#include "game/ui/NavigationBar.h"
#include "game/ui/RoundUrlSprite.h"
#include "game/ui/SceneStack.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace game {

UserProfileState* UserProfileState::create(User* user) {
    auto* state = new UserProfileState();
    state->user = user;
    state->autorelease();
    return state;
}

// The result is null when the scene cannot be initialised, for instance when the state holds no
// user.
eng::Scene* UserProfileState::restore() {
    return UserProfileScene::create(user.get());
}

// The caller gets an autoreleased scene and must retain it or hand it on. A failed init releases
// the half-built scene at once.
UserProfileScene* UserProfileScene::create(User* user) {
    auto* scene = new UserProfileScene();
    if (!scene->initWithUser(user)) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool UserProfileScene::initWithUser(User* user) {
    if (!user || !Scene::init())
        return false;
    user_ = user;
    const eng::Size screen = getScreenSize();
    addChild(eng::LayerColor::create(eng::Color4B::fromArgb(kBackgroundColor), screen.width, screen.height), -10);

    bar_ = NavigationBar::create();
    bar_->setPosition(0, screen.height - NavigationBar::defaultHeight());
    bar_->setBackButton("", [] { SceneStack::back(); });
    bar_->setTitle(user->getDisplayName());
    addChild(bar_, 10);
    // The lower edge of the bar is the reference for everything below it. On a screen 1334 high
    // with a bar of 128 it is 1206, so the 200 high band starts at 1006.
    const float barBottom = screen.height - NavigationBar::defaultHeight();

    // The header: a white band with the avatar, name, levels made and the follow button.
    auto* band = eng::LayerColor::create(eng::Color4B::fromArgb(0xFFFFFFFF), screen.width, kHeaderHeight);
    band->setPosition(0, barBottom - kHeaderHeight);
    addChild(band, 5);
    auto* avatar = RoundUrlSprite::create({120, 120});
    avatar->setPlaceHolder("avatar/default.png");
    avatar->setBorderRes("avatar/nav.png");
    avatar->setBorderWidth(5);
    avatar->displayUrl(user->avatar);
    avatar->setPosition(100, kHeaderHeight / 2);
    band->addChild(avatar, 1);
    auto* name = eng::Label::createWithSystemFont(user->getDisplayName(), "bold", 34.f);
    name->setTextColor(eng::Color4B::fromArgb(0xFF333333));
    name->setAnchorPoint({0.f, 0.5f});
    name->setPosition(190, kHeaderHeight / 2 + 26);
    // The limit leaves 190 on the left for the avatar and 190 on the right for the button. On a
    // 750 wide screen it is 370, so a name 500 wide is scaled to 0.74. The left anchor keeps its
    // start in place.
    if (name->getContentSize().width > screen.width - 380)
        name->setScale((screen.width - 380) / name->getContentSize().width);
    band->addChild(name, 1);
    // A missing sprite frame only drops the icon; the count beside it has its own fixed position.
    if (auto* icon = eng::Sprite::createWithSpriteFrameName("nav/ic_create.png")) {
        icon->setPosition(206, kHeaderHeight / 2 - 28);
        band->addChild(icon, 1);
    }
    auto* made = eng::Label::createWithSystemFont(formatNumber(user->createdCount), "", 26.f);
    made->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBE));
    made->setAnchorPoint({0.f, 0.5f});
    made->setPosition(232, kHeaderHeight / 2 - 28);
    band->addChild(made, 1);
    follow_ = FollowButton::create(user);
    follow_->setPosition(screen.width - 40 - FollowButton::kWidth / 2, kHeaderHeight / 2);
    band->addChild(follow_, 1);
    // The button is hidden and not left out, so getFollowButton() still returns one on the
    // player's own page.
    if (user->isMe())
        follow_->setVisible(false);

    // With the numbers above and a safe area of 34, the gallery is 972 high and spans 34 to 1006,
    // just below the band.
    const float galleryHeight = barBottom - kHeaderHeight - getSafeBottom();
    gallery_ = createUserLevelGallery(user, screen.width, galleryHeight);
    // Without a gallery the page still opens, and getGallery() returns null.
    if (gallery_) {
        gallery_->setPosition(0, getSafeBottom());
        addChild(gallery_);
    }

    SceneStack::backOnBackKey(this);
    return true;
}

SceneState* UserProfileScene::getState() {
    return UserProfileState::create(user_.get());
}

} // namespace game
