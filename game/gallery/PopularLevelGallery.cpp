/*
 * Shows the trending levels under a header whose height depends on the recommended users.
 * Activation asks FriendManager for recommendations, and the answer arrives in
 * onNewRecommendation, which stores the list and passes it to the header if there is one. A header
 * created later takes the stored list instead, so the cards appear whichever comes first.
 */
#include "game/gallery/PopularLevelGallery.h"

#include "game/base/StringTable.h"
#include "game/gallery/RecommendationCard.h"
#include "game/library/LevelManager.h"
#include "game/online/FriendManager.h"
#include "game/ui/GalleryView.h"

#include "engine/nodes/Label.h"
#include "engine/ui/ScrollView.h"

namespace game {

namespace {

constexpr uint32_t kTitleColor = 0xFF5C6E8F;
constexpr float kCardGap = 16.f;

eng::Label* title(eng::Node* parent, const std::string& text, float y) {
    auto* label = eng::Label::createWithSystemFont(text, "bold", 30.f);
    label->setTextColor(eng::Color4B::fromArgb(kTitleColor));
    label->setAnchorPoint({0.f, 0.5f});
    label->setPosition(28, y);
    parent->addChild(label);
    return label;
}

} // namespace

PopularLevelGallery* PopularLevelGallery::create(eng::Size size) {
    auto* gallery = new PopularLevelGallery();
    if (!gallery->initGallery(size, LevelManager::getInstance().getTrending(), true)) {
        gallery->release();
        return nullptr;
    }
    FriendManager::getInstance().addListener(gallery);
    gallery->autorelease();
    return gallery;
}

PopularLevelGallery::~PopularLevelGallery() {
    // Pairs with addListener in create, so that no recommendation is sent to a destroyed gallery.
    FriendManager::getInstance().removeListener(this);
}

eng::Node* PopularLevelGallery::createHeader() {
    header_ = PopularHeaderView::create(getContentSize().width);
    // An empty list needs no call, since initHeader has already laid out the state without
    // artists.
    if (header_ && !users_.empty())
        header_->showUserCards(users_);
    return header_;
}

void PopularLevelGallery::active() {
    LevelGallery::active();
    FriendManager::getInstance().loadRecommendation();
}

void PopularLevelGallery::onNewRecommendation(const std::vector<eng::RefPtr<User>>& users) {
    users_ = users;
    // An empty answer leaves the cards of an existing header standing, while a header created
    // afterwards starts without them.
    if (users_.empty())
        return;
    if (header_) {
        header_->showUserCards(users_);
        getGrid()->setHeader(header_); // its height changed
    } else if (isActive()) {
        refresh();
    }
}

PopularHeaderView* PopularHeaderView::create(float width) {
    auto* header = new PopularHeaderView();
    if (!header->initHeader(width)) {
        header->release();
        return nullptr;
    }
    header->autorelease();
    return header;
}

bool PopularHeaderView::initHeader(float width) {
    if (!Node::init())
        return false;
    artists_ = title(this, L_STR(764), // "POPULAR ARTIST"
                     kHeight - 28);
    row_ = eng::ScrollView::create({width, RecommendationCard::kHeight + 10},
                                   eng::ScrollView::Direction::kHorizontal);
    row_->setPosition(0, 62);
    row_->setBounceEnabled(true);
    addChild(row_);
    title(this, L_STR(765), 26); // "POPULAR PUZZLES"
    // Also gives the header its first content size, which nothing else in initHeader sets.
    showUserCards({});
    return true;
}

void PopularHeaderView::showUserCards(const std::vector<eng::RefPtr<User>>& users) {
    row_->getInnerContainer()->removeAllChildren();
    float x = 24;
    for (const auto& user : users) {
        RecommendationCard* card = RecommendationCard::create(user.get());
        // A card that could not be made takes no slot, so the row has no hole.
        if (!card)
            continue;
        card->setAnchorPoint({0.5f, 0.5f});
        // x is the card's left edge and the anchor its centre: the first card is centred at 24 +
        // 100 = 124, the second at 340.
        card->setPosition(x + RecommendationCard::kWidth / 2, (RecommendationCard::kHeight + 10) / 2);
        row_->getInnerContainer()->addChild(card);
        x += RecommendationCard::kWidth + kCardGap;
    }
    // x already includes the gap after the last card, so 8 more makes the right margin 24, like
    // the left: two cards end at 440 and the inner width is 464. It is never narrower than the row
    // itself.
    row_->setInnerContainerSize(
        {std::max(x + 8, row_->getContentSize().width), RecommendationCard::kHeight + 10});
    // Without artists to show the header is the puzzles' title alone.
    const bool any = !users.empty();
    artists_->setVisible(any);
    row_->setVisible(any);
    // The puzzles' title at y 26 lies inside both heights, so it need not move when the header
    // shrinks.
    setContentSize({row_->getContentSize().width, any ? kHeight : kTitleOnlyHeight});
}

int PopularHeaderView::getCardCount() const {
    return int(row_->getInnerContainer()->getChildrenCount());
}

} // namespace game
