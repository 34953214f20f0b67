/*
 * Shows one of two lists held by the FriendManager as a grid of cards. Creation either fills the
 * grid at once or asks for a load; later changes arrive as listener calls and pass through
 * changed, which fills now or leaves the work to active. fill is the one place that turns the list
 * into cards, header or empty card, so it can be repeated at any time.
 */
#include "game/social/FriendGallery.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/online/FriendManager.h"
#include "game/social/FriendCardView.h"
#include "game/social/InviteHeader.h"
#include "game/ui/GalleryView.h"
#include "game/ui/HomeNavigation.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LoadingView.h"
#include "game/ui/Screen.h"

#include "engine/nodes/Scale9Sprite.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace game {

FriendGallery* FriendGallery::create(int type, eng::Size size) {
    auto* gallery = new FriendGallery();
    if (!gallery->initGallery(type, size)) {
        gallery->release();
        return nullptr;
    }
    gallery->autorelease();
    return gallery;
}

FriendGallery::~FriendGallery() {
    FriendManager::getInstance().removeListener(this);
}

bool FriendGallery::initGallery(int type, eng::Size size) {
    if (!Node::init())
        return false;
    type_ = type;
    setContentSize(size);
    grid_ = GalleryView::create(size, FriendCardView::size(), 2, 20.f);
    if (!grid_)
        return false;
    grid_->setMargins(16, 24);
    addChild(grid_);
    auto& manager = FriendManager::getInstance();
    // Registered before the load is requested, because a successful load is shown through the
    // listener call and not through whenDone.
    manager.addListener(this);
    const bool due = type_ == kFollowing ? manager.needReloadFollowing() : manager.needReloadFans();
    if (due) {
        loading_ = LoadingView::create();
        if (loading_) {
            loading_->setAnchorPoint({0.5f, 0.5f});
            loading_->setPosition(size.width / 2, size.height / 2);
            addChild(loading_, 5);
        }
        // A failed load leaves the list as it was: what is known shows once the answer is in.
        auto whenDone = [keep = eng::RefPtr<FriendGallery>(this)](bool ok) {
            // Success is left to changed, which removes the loading view and fills. The captured
            // reference keeps the gallery alive until the answer, even if its page has been
            // closed.
            if (!ok) {
                keep->removeLoading();
                keep->fill();
            }
        };
        if (type_ == kFollowing)
            manager.loadFollowing(whenDone);
        else
            manager.loadFans(whenDone);
    } else {
        fill();
    }
    return true;
}

FriendCardView* FriendGallery::getCard(int index) const {
    return dynamic_cast<FriendCardView*>(grid_->getItem(index));
}

// May be called when no loading view exists. The pointer is cleared so that a second call does
// nothing.
void FriendGallery::removeLoading() {
    if (loading_)
        loading_->removeFromParent();
    loading_ = nullptr;
}

void FriendGallery::fill() {
    auto& manager = FriendManager::getInstance();
    const auto& people = type_ == kFollowing ? manager.getFollowing() : manager.getFans();
    const auto& fresh = manager.getNewFans();
    grid_->reload(int(people.size()), [&](int i) -> eng::Node* {
        User* user = people[size_t(i)].get();
        // New fans are matched by id, so two objects for the same person still count as one. For
        // the following list the mark is not looked up.
        const bool isNew = type_ == kFans && std::any_of(fresh.begin(), fresh.end(),
                                                         [user](const auto& f) { return f->id == user->id; });
        return FriendCardView::create(user, isNew);
    });
    // The old empty card goes on every fill: the list may have gained people, and if not, a new
    // card is built below.
    if (empty_)
        empty_->removeFromParent();
    empty_ = nullptr;
    // Over a list the invitation card heads the grid; an empty list's own card invites instead.
    if (!people.empty()) {
        // An existing header is kept across refills; one is created again only after an empty list
        // has taken it away.
        if (!grid_->getHeader())
            grid_->setHeader(InviteHeader::create(getContentSize().width - 30));
        return;
    }
    grid_->setHeader(nullptr);
    // The invitation card: 712 wide, 220 lower than the grid, 80 below its centre.
    const eng::Size box = getContentSize();
    auto* card = eng::Scale9Sprite::createWithSpriteFrameName("pack/card_bg.png", {30, 30, 20, 20});
    if (!card)
        return;
    // In a grid of 750 x 1000 the card becomes 712 x 780 with its centre at y 530, which leaves
    // 140 below it and 80 above.
    card->setContentSize({std::min(712.f, box.width - 30), box.height - 220});
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(box.width / 2, box.height / 2 - 80 + 110);
    auto* button = KPQButton::create(type_ == kFollowing ? "empty/following.png" : "empty/fans.png");
    button->setText(L_STR(type_ == kFollowing ? 86 : 87), 22.f, eng::Color4B::fromArgb(0xFF8B9FBD));
    button->enableBold();
    button->setTextMargin(30);
    button->setPosition(card->getContentSize().width / 2, card->getContentSize().height / 2);
    // Artists to follow, and the levels that win fans, are on the popular tab.
    button->setCallBack([](KPQButton*) {
        Sounds::playEffect(Sounds::kClick);
        // On a scene that is not the home, the tap plays its click and goes nowhere.
        if (auto* home = dynamic_cast<HomeNavigation*>(getCurrentScene()))
            home->showHot();
    });
    card->addChild(button);
    addChild(card, 4);
    empty_ = card;
}

void FriendGallery::saveState(nlohmann::json& state) const {
    state = {{"offset", grid_->getScrollOffset()}};
}

void FriendGallery::restoreState(const nlohmann::json& state) {
    // find is used on an object alone; a null or any other kind of state goes straight to end, and
    // the scroll position stays as it is. So does an offset that is not a number.
    auto it = state.is_object() ? state.find("offset") : state.end();
    if (it != state.end() && it->is_number())
        grid_->setScrollOffset(it->get<float>());
}

void FriendGallery::active() {
    active_ = true;
    // Filling must come before the new fans are cleared below, since fill reads that list to mark
    // the cards; the other way round, no card would be marked.
    if (needsLoad_) {
        fill();
        needsLoad_ = false;
    }
    if (type_ == kFans)
        FriendManager::getInstance().clearNewFans();
    nimbo::onScreenView(type_ == kFollowing ? "following" : "fans");
}

// The loading view goes even while the page is hidden, because the answer is in. Several changes
// while hidden cost a single fill when the page is next shown.
void FriendGallery::changed() {
    removeLoading();
    if (active_)
        fill();
    else
        needsLoad_ = true;
}

void FriendGallery::onFriendsChanged() {
    if (type_ == kFollowing)
        changed();
}

void FriendGallery::onFansChanged() {
    if (type_ == kFans)
        changed();
}

} // namespace game
