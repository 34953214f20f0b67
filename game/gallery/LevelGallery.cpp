/*
 * Shows one level list as a grid of cards and keeps it in step with that list. setDataSource
 * subscribes to the list; loadData then shows what is cached, asks for a download when one is due,
 * or both. The answer returns through onLevelDataChanged or onLoadFailed. Work that arrives while
 * the page is inactive is only noted in needsLoad_ and done by the next active(). The loading view
 * and the empty card lie over the grid, and their pointers are null when they are not shown.
 */
#include "game/gallery/LevelGallery.h"

#include "game/base/Sounds.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/gallery/LevelWidget.h"
#include "game/library/LevelDataSource.h"
#include "game/online/FriendManager.h"
#include "game/ui/GalleryView.h"
#include "game/ui/KPQButton.h"
#include "game/ui/LoadingView.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace game {

namespace {

const eng::Rect kCardInsets{30, 30, 20, 20};
constexpr float kEmptyWidth = 712.f;
constexpr float kEmptyHeight = 520.f;

} // namespace

LevelGallery* LevelGallery::create(eng::Size size, LevelDataSource* source, bool reportScreen) {
    auto* gallery = new LevelGallery();
    if (!gallery->initGallery(size, source, reportScreen)) {
        gallery->release();
        return nullptr;
    }
    gallery->autorelease();
    return gallery;
}

// The list can outlive this gallery, so it must not keep a pointer to it.
LevelGallery::~LevelGallery() {
    if (listening_ && source_)
        source_->removeListener(this);
}

bool LevelGallery::initGallery(eng::Size size, LevelDataSource* source, bool reportScreen) {
    if (!Node::init())
        return false;
    setContentSize(size);
    reportScreen_ = reportScreen;
    grid_ = GalleryView::create(size, LevelWidget::size(), 2, kSpacing);
    if (!grid_)
        return false;
    grid_->setMargins(16, 24);
    addChild(grid_);
    setDataSource(source);
    return true;
}

// Unsubscribes from the old list before source_ is replaced, as the pointer to it is lost
// afterwards. An inactive gallery waits for active() to load the new list.
void LevelGallery::setDataSource(LevelDataSource* source) {
    if (listening_ && source_)
        source_->removeListener(this);
    listening_ = false;
    source_ = source;
    if (source_) {
        source_->addListener(this);
        listening_ = true;
    }
    needsLoad_ = true;
    if (active_)
        loadData();
}

std::string LevelGallery::getScreenName() const {
    switch (source_ ? source_->getType() : LevelDataSourceType::Unknown) {
    case LevelDataSourceType::Mine:
        return "mine";
    case LevelDataSourceType::Liked:
        return "liked";
    case LevelDataSourceType::Trending:
        return "popular";
    case LevelDataSourceType::Recent:
        return "recent";
    case LevelDataSourceType::User:
        return "user";
    default:
        return "";
    }
}

void LevelGallery::active() {
    // Set before loading, because onLevelDataChanged only marks the grid stale while this is
    // false.
    active_ = true;
    if (needsLoad_)
        loadData();
    if (source_)
        source_->clearLastFinish();
    setVisible(true);
    if (reportScreen_)
        nimbo::onScreenView(getScreenName());
}

// The gallery stays subscribed, so changes still arrive and set needsLoad_.
void LevelGallery::deactive() {
    active_ = false;
}

void LevelGallery::loadData() {
    needsLoad_ = false;
    if (!source_)
        return;
    // A due list with nothing cached gets the loading view, not refresh(), which would put up the
    // empty card before the answer is in. The loading_ test prevents a second loading view when a
    // download is already awaited.
    if (source_->shouldRefresh()) {
        if (source_->isEmpty() && !loading_)
            showLoading();
        if (!source_->isEmpty())
            refresh(); // the cached list while the new one comes
        source_->download();
        return;
    }
    refresh();
}

// The loading view goes even when the page is inactive, so it is not left over the grid on return.
// Another player's list counts as visited only once its levels are actually shown.
void LevelGallery::onLevelDataChanged() {
    removeLoading();
    if (!active_) {
        needsLoad_ = true;
        return;
    }
    refresh();
    if (source_ && source_->getType() == LevelDataSourceType::User)
        FriendManager::getInstance().markVisited(source_->getUser());
}

// With levels cached the failure stays silent and their cards remain.
void LevelGallery::onLoadFailed() {
    removeLoading();
    if (source_ && source_->isEmpty())
        showEmpty(true);
}

LevelWidget* LevelGallery::getCard(int index) const {
    return dynamic_cast<LevelWidget*>(grid_->getItem(index));
}

void LevelGallery::refresh() {
    // The header is made once, on the first refresh, and before showEmpty, which places its card
    // below it.
    if (!grid_->getHeader())
        if (eng::Node* header = createHeader())
            grid_->setHeader(header);
    const auto levels = source_ ? source_->getLevels() : std::vector<eng::RefPtr<LevelData>>();
    grid_->reload(int(levels.size()),
                  [&](int i) -> eng::Node* { return LevelWidget::create(levels[size_t(i)].get()); });
    if (levels.empty())
        showEmpty(false);
    else
        removeEmpty();
}

// Clears the empty card first, so the two never lie over each other.
void LevelGallery::showLoading() {
    removeEmpty();
    loading_ = LoadingView::create();
    if (!loading_)
        return;
    loading_->setAnchorPoint({0.5f, 0.5f});
    loading_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    addChild(loading_, 5);
}

void LevelGallery::removeLoading() {
    if (loading_)
        loading_->removeFromParent();
    // The parent held the view, so the pointer must not be used after the removal.
    loading_ = nullptr;
}

// Replaces any card already up. A failure takes precedence over the list's type; types other than
// Mine and Liked get the plain picture with no text.
void LevelGallery::showEmpty(bool failed) {
    removeEmpty();
    showingFailure_ = failed;
    const LevelDataSourceType type = source_ ? source_->getType() : LevelDataSourceType::Unknown;
    std::string picture = "empty/levels.png";
    std::string text;
    if (failed) {
        picture = "empty/offline.png";
        text = L_STR(121);
    } else if (type == LevelDataSourceType::Mine) {
        picture = "empty/mine.png";
        text = L_STR(84);
    } else if (type == LevelDataSourceType::Liked) {
        picture = "empty/liked.png";
        text = L_STR(85);
    }
    auto* card = KPQButton::create();
    card->setBackground("pack/card_bg.png", kCardInsets);
    // At most 712 wide and 15 points clear of each side: a gallery 640 wide gives 610. The top
    // edge lies 40 points below the gallery's top or its header, so at height 1000 without a
    // header the centre is at 1000 - 40 - 260 = 700.
    card->setContentSize({std::min(kEmptyWidth, getContentSize().width - 30), kEmptyHeight});
    card->setPosition(getContentSize().width / 2,
                      getContentSize().height - 40 - kEmptyHeight / 2 -
                          (grid_->getHeader() ? grid_->getHeader()->getContentSize().height : 0));
    const eng::Vec2 centre{card->getContentSize().width / 2, kEmptyHeight / 2};
    if (auto* image = eng::Sprite::createWithSpriteFrameName(picture)) {
        // With text below it the picture moves up by 50: in a card 520 high it stands at 310 and
        // the text at 110. Alone it is centred at 260.
        image->setPosition(centre + eng::Vec2(0, text.empty() ? 0 : 50));
        card->addChild(image, 1);
    }
    if (!text.empty()) {
        auto* label = eng::Label::createWithSystemFont(
            text, "bold", 26.f, {card->getContentSize().width - 60, 0}, eng::TextHAlignment::kCenter);
        label->setTextColor(eng::Color4B::fromArgb(0xFF8B9FBD));
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(centre - eng::Vec2(0, 150));
        card->addChild(label, 1);
    }
    // Only the failure card answers a tap. It downloads directly, without the shouldRefresh test
    // that loadData makes.
    if (failed)
        card->setCallBack([this](KPQButton*) {
            Sounds::playEffect(Sounds::kClick);
            if (!source_)
                return;
            removeEmpty();
            showLoading();
            source_->download();
        });
    addChild(card, 4);
    empty_ = card;
}

void LevelGallery::removeEmpty() {
    if (empty_)
        empty_->removeFromParent();
    empty_ = nullptr;
    showingFailure_ = false;
}

void LevelGallery::saveState(nlohmann::json& state) const {
    state = {{"offset", grid_->getScrollOffset()}};
}

// Anything but an object with a numeric "offset" is ignored and the grid stays where it is. For a
// non-object `it` equals end(), so it is not dereferenced.
void LevelGallery::restoreState(const nlohmann::json& state) {
    auto it = state.is_object() ? state.find("offset") : state.end();
    if (it != state.end() && it->is_number())
        grid_->setScrollOffset(it->get<float>());
}

} // namespace game
